#include "rc/rc_lexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quillet::rc {
namespace {

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// One pass over a text, keeping the position and the line number for errors.
class Lexer {
public:
    Lexer(std::string_view text, DefineTexts& defines) : text_(text), defines_(defines) {}

    bool Run(std::vector<Token>& tokens, std::string* error) {
        bool lineStart = true;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
                lineStart = true;
                continue;
            }
            if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
                continue;
            }
            if (c == '/' && Peek(1) == '/') {
                SkipToLineEnd();
                continue;
            }
            if (c == '/' && Peek(1) == '*') {
                if (!SkipBlockComment()) return Fail(error, "unterminated comment");
                continue;
            }
            if (c == '#' && lineStart) {
                Directive();
                continue;
            }
            lineStart = false;
            Token token;
            token.line = line_;
            if ((c == 'L' || c == 'l') && Peek(1) == '"') {
                ++pos_;
                c = '"';
            }
            if (c == '"') {
                token.type = TokenType::String;
                if (!ReadString(token.text)) return Fail(error, "unterminated string");
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                token.type = TokenType::Number;
                if (!ReadNumber(token.number)) return Fail(error, "bad number");
            } else if (IsIdentStart(c)) {
                token.type = TokenType::Identifier;
                size_t start = pos_;
                while (pos_ < text_.size() && IsIdentChar(text_[pos_])) ++pos_;
                token.text = std::string(text_.substr(start, pos_ - start));
            } else {
                token.type = TokenType::Punct;
                token.text = std::string(1, c);
                ++pos_;
            }
            tokens.push_back(std::move(token));
        }
        Token end;
        end.line = line_;
        tokens.push_back(end);
        return true;
    }

private:
    char Peek(size_t ahead) const {
        return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
    }

    bool Fail(std::string* error, const char* what) const {
        if (error) *error = "line " + std::to_string(line_) + ": " + what;
        return false;
    }

    void SkipToLineEnd() {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    }

    bool SkipBlockComment() {
        pos_ += 2;
        while (pos_ + 1 < text_.size() && !(text_[pos_] == '*' && text_[pos_ + 1] == '/')) {
            if (text_[pos_] == '\n') ++line_;
            ++pos_;
        }
        if (pos_ + 1 >= text_.size()) return false;
        pos_ += 2;
        return true;
    }

    // Reads one preprocessor line, with its backslash continuations.
    void Directive() {
        std::string line;
        while (pos_ < text_.size() && text_[pos_] != '\n') {
            if (text_[pos_] == '\\' && Peek(1) == '\n') {
                pos_ += 2;
                ++line_;
                continue;
            }
            line += text_[pos_++];
        }
        size_t at = line.find_first_not_of(" \t", 1);
        if (at == std::string::npos || line.compare(at, 6, "define") != 0) return;
        if (at + 6 >= line.size() || !std::isspace(static_cast<unsigned char>(line[at + 6])))
            return;
        at = line.find_first_not_of(" \t", at + 6);
        if (at == std::string::npos || !IsIdentStart(line[at])) return;
        size_t nameEnd = at;
        while (nameEnd < line.size() && IsIdentChar(line[nameEnd])) ++nameEnd;
        if (nameEnd < line.size() && line[nameEnd] == '(') return;  // a function-like macro
        std::string value = line.substr(nameEnd);
        if (size_t comment = value.find("//"); comment != std::string::npos) value.erase(comment);
        defines_[line.substr(at, nameEnd - at)] = value;
    }

    bool ReadString(std::string& out) {
        ++pos_;  // the opening quote
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') {
                if (Peek(0) == '"') {  // "" stands for one quote
                    out += '"';
                    ++pos_;
                    continue;
                }
                return true;
            }
            if (c == '\n') return false;
            if (c != '\\' || pos_ >= text_.size()) {
                out += c;
                continue;
            }
            char e = text_[pos_++];
            switch (e) {
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'a':
                    out += '\b';
                    break;  // so the resource compiler has it: 8, not 7
                case '\\':
                    out += '\\';
                    break;
                case '"':
                    out += '"';
                    break;
                case 'x': {
                    int value = 0, digits = 0;
                    while (digits < 2 && std::isxdigit(static_cast<unsigned char>(Peek(0)))) {
                        char h = text_[pos_++];
                        value = value * 16 + (std::isdigit(static_cast<unsigned char>(h))
                                                  ? h - '0'
                                                  : std::tolower(h) - 'a' + 10);
                        ++digits;
                    }
                    out += static_cast<char>(value);
                    break;
                }
                default:
                    out += '\\';
                    out += e;
            }
        }
        return false;
    }

    bool ReadNumber(int64_t& value) {
        int base = 10;
        if (text_[pos_] == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
            base = 16;
            pos_ += 2;
        }
        size_t digitsStart = pos_;
        while (pos_ < text_.size() && std::isxdigit(static_cast<unsigned char>(text_[pos_]))) {
            if (base == 10 && !std::isdigit(static_cast<unsigned char>(text_[pos_]))) break;
            ++pos_;
        }
        if (pos_ == digitsStart) return false;
        std::string digits(text_.substr(digitsStart, pos_ - digitsStart));
        value = static_cast<int64_t>(std::strtoull(digits.c_str(), nullptr, base));
        while (pos_ < text_.size() && std::strchr("lLuU", text_[pos_]) != nullptr &&
               text_[pos_] != '\0')
            ++pos_;
        return pos_ >= text_.size() || !IsIdentChar(text_[pos_]);
    }

    std::string_view text_;
    DefineTexts& defines_;
    size_t pos_ = 0;
    int line_ = 1;
};

}  // namespace

bool Tokenize(std::string_view text, DefineTexts& defines, std::vector<Token>& tokens,
              std::string* error) {
    return Lexer(text, defines).Run(tokens, error);
}

}  // namespace quillet::rc
