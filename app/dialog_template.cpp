#include "app/dialog_template.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace quillet {
namespace {

// ---------------------------------------------------------------------------
// Tokens

enum class TokenType { Identifier, Number, String, Punct, End };

struct Token {
    TokenType type = TokenType::End;
    std::string text;  // identifier, decoded string, or the punctuation character
    int64_t number = 0;
    int line = 0;
};

bool IsIdentStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsIdentChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string Upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

// Splits a script or header into tokens. `#define NAME value` lines are
// collected into `defines` as text; other preprocessor lines are skipped, as
// the resource compiler's preprocessor would have consumed them.
class Lexer {
public:
    Lexer(std::string_view text, std::map<std::string, std::string>& defines)
        : text_(text), defines_(defines) {}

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
    std::map<std::string, std::string>& defines_;
    size_t pos_ = 0;
    int line_ = 1;
};

// ---------------------------------------------------------------------------
// Symbols

std::optional<int64_t> KnownConstant(const std::string& name) {
    static const std::map<std::string, int64_t> constants = {
        {"WS_OVERLAPPED", 0},
        {"WS_POPUP", rc::WS_POPUP},
        {"WS_CHILD", rc::WS_CHILD},
        {"WS_VISIBLE", rc::WS_VISIBLE},
        {"WS_DISABLED", rc::WS_DISABLED},
        {"WS_CAPTION", rc::WS_CAPTION},
        {"WS_BORDER", rc::WS_BORDER},
        {"WS_DLGFRAME", rc::WS_DLGFRAME},
        {"WS_VSCROLL", rc::WS_VSCROLL},
        {"WS_HSCROLL", rc::WS_HSCROLL},
        {"WS_SYSMENU", rc::WS_SYSMENU},
        {"WS_THICKFRAME", rc::WS_THICKFRAME},
        {"WS_GROUP", rc::WS_GROUP},
        {"WS_TABSTOP", rc::WS_TABSTOP},
        {"WS_MINIMIZEBOX", rc::WS_MINIMIZEBOX},
        {"WS_MAXIMIZEBOX", rc::WS_MAXIMIZEBOX},
        {"WS_EX_DLGMODALFRAME", rc::WS_EX_DLGMODALFRAME},
        {"WS_EX_TOPMOST", rc::WS_EX_TOPMOST},
        {"WS_EX_ACCEPTFILES", rc::WS_EX_ACCEPTFILES},
        {"WS_EX_TOOLWINDOW", rc::WS_EX_TOOLWINDOW},
        {"WS_EX_CLIENTEDGE", rc::WS_EX_CLIENTEDGE},
        {"WS_EX_CONTEXTHELP", rc::WS_EX_CONTEXTHELP},
        {"DS_MODALFRAME", rc::DS_MODALFRAME},
        {"DS_SETFONT", rc::DS_SETFONT},
        {"DS_CENTER", rc::DS_CENTER},
        {"ES_LEFT", rc::ES_LEFT},
        {"ES_CENTER", rc::ES_CENTER},
        {"ES_RIGHT", rc::ES_RIGHT},
        {"ES_MULTILINE", rc::ES_MULTILINE},
        {"ES_PASSWORD", rc::ES_PASSWORD},
        {"ES_AUTOVSCROLL", rc::ES_AUTOVSCROLL},
        {"ES_AUTOHSCROLL", rc::ES_AUTOHSCROLL},
        {"ES_READONLY", rc::ES_READONLY},
        {"ES_WANTRETURN", rc::ES_WANTRETURN},
        {"BS_PUSHBUTTON", rc::BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", rc::BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", rc::BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", rc::BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", rc::BS_RADIOBUTTON},
        {"BS_3STATE", rc::BS_3STATE},
        {"BS_AUTO3STATE", rc::BS_AUTO3STATE},
        {"BS_GROUPBOX", rc::BS_GROUPBOX},
        {"BS_AUTORADIOBUTTON", rc::BS_AUTORADIOBUTTON},
        {"SS_LEFT", rc::SS_LEFT},
        {"SS_CENTER", rc::SS_CENTER},
        {"SS_RIGHT", rc::SS_RIGHT},
        {"SS_ICON", rc::SS_ICON},
        {"SS_LEFTNOWORDWRAP", rc::SS_LEFTNOWORDWRAP},
        {"IDOK", 1},
        {"IDCANCEL", 2},
        {"LANG_NEUTRAL", 0},
        {"SUBLANG_NEUTRAL", 0},
        {"SUBLANG_DEFAULT", 1},
        {"LANG_ENGLISH", 0x09},
        {"SUBLANG_ENGLISH_US", 1},
        {"LANG_CHINESE", 0x04},
        {"SUBLANG_CHINESE_SIMPLIFIED", 2},
    };
    auto found = constants.find(name);
    if (found == constants.end()) return std::nullopt;
    return found->second;
}

// ---------------------------------------------------------------------------
// Parser

class Parser {
public:
    explicit Parser(const std::map<std::string, std::string>& defines) : defines_(defines) {}

    std::vector<Token> tokens;

    // The value of a #define or a known constant.
    std::optional<int64_t> Symbol(const std::string& name) {
        auto found = defines_.find(name);
        if (found == defines_.end()) return KnownConstant(name);
        if (depth_ > 32) return std::nullopt;  // a define that refers to itself
        std::vector<Token> valueTokens;
        std::map<std::string, std::string> unused;
        if (!Lexer(found->second, unused).Run(valueTokens, nullptr)) return std::nullopt;
        Parser inner(defines_);
        inner.tokens = std::move(valueTokens);
        inner.depth_ = depth_ + 1;
        std::optional<int64_t> value = inner.Expression();
        if (!value || inner.Current().type != TokenType::End) return std::nullopt;
        return value;
    }

    std::optional<DialogTemplate> Dialog(int dialogId) {
        for (size_t i = 1; i < tokens.size(); ++i) {
            if (!IsKeyword(tokens[i], "DIALOGEX") && !IsKeyword(tokens[i], "DIALOG")) continue;
            const Token& name = tokens[i - 1];
            std::optional<int64_t> id;
            if (name.type == TokenType::Number) id = name.number;
            if (name.type == TokenType::Identifier) id = Symbol(name.text);
            if (!id || *id != dialogId) continue;
            pos_ = i + 1;
            DialogTemplate dialog;
            dialog.id = dialogId;
            if (!DialogBody(dialog)) return std::nullopt;
            return dialog;
        }
        error = "no dialog " + std::to_string(dialogId);
        return std::nullopt;
    }

    std::string error;

private:
    static bool IsKeyword(const Token& token, const char* keyword) {
        return token.type == TokenType::Identifier && Upper(token.text) == keyword;
    }

    const Token& Current() const { return tokens[pos_]; }
    bool AtPunct(char c) const {
        return Current().type == TokenType::Punct && Current().text[0] == c;
    }
    bool AtKeyword(const char* keyword) const { return IsKeyword(Current(), keyword); }

    bool Fail(const std::string& what) {
        if (error.empty()) error = "line " + std::to_string(Current().line) + ": " + what;
        return false;
    }

    bool Expect(char c) {
        if (!AtPunct(c)) return Fail(std::string("expected '") + c + "'");
        ++pos_;
        return true;
    }

    bool SkipComma() {
        if (!AtPunct(',')) return false;
        ++pos_;
        return true;
    }

    // numexpr, with C's precedence for the operators a script may use.
    std::optional<int64_t> Expression() { return Binary(0); }

    std::optional<int64_t> Binary(int level) {
        static const char* const levels[] = {"|", "^", "&", "+-", "*/%"};
        if (level == 5) return Unary();
        std::optional<int64_t> left = Binary(level + 1);
        while (left && Current().type == TokenType::Punct &&
               std::string_view(levels[level]).find(Current().text[0]) != std::string_view::npos) {
            char op = Current().text[0];
            ++pos_;
            std::optional<int64_t> right = Binary(level + 1);
            if (!right) return std::nullopt;
            switch (op) {
                case '|':
                    *left |= *right;
                    break;
                case '^':
                    *left ^= *right;
                    break;
                case '&':
                    *left &= *right;
                    break;
                case '+':
                    *left += *right;
                    break;
                case '-':
                    *left -= *right;
                    break;
                case '*':
                    *left *= *right;
                    break;
                default:
                    if (*right == 0) return std::nullopt;
                    *left = op == '/' ? *left / *right : *left % *right;
            }
        }
        return left;
    }

    std::optional<int64_t> Unary() {
        const Token& token = Current();
        if (token.type == TokenType::Punct &&
            (token.text == "-" || token.text == "~" || token.text == "+")) {
            char op = token.text[0];
            ++pos_;
            std::optional<int64_t> value = Unary();
            if (!value) return std::nullopt;
            return op == '-' ? -*value : op == '~' ? ~*value : *value;
        }
        if (token.type == TokenType::Punct && token.text == "(") {
            ++pos_;
            std::optional<int64_t> value = Expression();
            if (!value || !Expect(')')) return std::nullopt;
            return value;
        }
        if (token.type == TokenType::Number) {
            ++pos_;
            return token.number;
        }
        if (token.type == TokenType::Identifier) {
            std::optional<int64_t> value = Symbol(token.text);
            if (!value) {
                Fail("unknown symbol " + token.text);
                return std::nullopt;
            }
            ++pos_;
            return value;
        }
        Fail("expected a number");
        return std::nullopt;
    }

    bool Number(int& out) {
        std::optional<int64_t> value = Expression();
        if (!value) return Fail("expected a number");
        out = static_cast<int>(*value);
        return true;
    }

    bool CommaNumber(int& out) { return Expect(',') && Number(out); }

    // A style expression: terms joined by '|', each of which sets its bits, or
    // clears them when preceded by NOT; evaluated left to right from `style`.
    bool Style(uint32_t& style) {
        for (;;) {
            bool clear = AtKeyword("NOT");
            if (clear) ++pos_;
            std::optional<int64_t> value = Binary(2);  // binds tighter than '|'
            if (!value) return Fail("expected a style");
            uint32_t bits = static_cast<uint32_t>(*value);
            style = clear ? style & ~bits : style | bits;
            if (!AtPunct('|')) return true;
            ++pos_;
        }
    }

    // A string, or the number or symbol that names a resource.
    bool TextOrNumber(std::string& text, int& number) {
        if (Current().type == TokenType::String) {
            text.clear();
            while (Current().type == TokenType::String) text += tokens[pos_++].text;
            return true;
        }
        return Number(number);
    }

    bool String(std::string& out) {
        if (Current().type != TokenType::String) return Fail("expected a string");
        out.clear();
        while (Current().type == TokenType::String) out += tokens[pos_++].text;
        return true;
    }

    bool DialogBody(DialogTemplate& dialog) {
        static const char* const memoryFlags[] = {"MOVEABLE", "FIXED",      "PURE",       "IMPURE",
                                                  "PRELOAD",  "LOADONCALL", "DISCARDABLE"};
        for (bool skipped = true; skipped;) {
            skipped = false;
            for (const char* flag : memoryFlags) {
                if (AtKeyword(flag)) {
                    ++pos_;
                    skipped = true;
                }
            }
        }
        if (!Number(dialog.rect.x) || !CommaNumber(dialog.rect.y) ||
            !CommaNumber(dialog.rect.width) || !CommaNumber(dialog.rect.height))
            return false;
        int helpId = 0;
        if (SkipComma() && !Number(helpId)) return false;

        std::optional<uint32_t> styled;
        uint32_t implied = 0;  // bits that CAPTION and FONT add
        int unused = 0;
        std::string ignoredText;
        while (!AtKeyword("BEGIN") && !AtPunct('{')) {
            if (AtKeyword("STYLE")) {
                ++pos_;
                uint32_t style = 0;
                if (!Style(style)) return false;
                styled = style;
            } else if (AtKeyword("EXSTYLE")) {
                ++pos_;
                if (AtPunct('=')) ++pos_;
                int exStyle = 0;
                if (!Number(exStyle)) return false;
                dialog.exStyle = static_cast<uint32_t>(exStyle);
            } else if (AtKeyword("CAPTION")) {
                ++pos_;
                if (!String(dialog.caption)) return false;
                implied |= rc::WS_CAPTION;
            } else if (AtKeyword("FONT")) {
                ++pos_;
                if (!Number(dialog.fontPointSize) || !Expect(',') || !String(dialog.fontFace))
                    return false;
                implied |= rc::DS_SETFONT;
                int italic = 0;
                if (SkipComma() && !Number(dialog.fontWeight)) return false;
                if (SkipComma() && !Number(italic)) return false;
                if (SkipComma() && !Number(dialog.fontCharset)) return false;
                dialog.fontItalic = italic != 0;
            } else if (AtKeyword("MENU") || AtKeyword("CLASS")) {
                ++pos_;
                if (!TextOrNumber(ignoredText, unused)) return false;
            } else if (AtKeyword("LANGUAGE")) {
                ++pos_;
                if (!Number(unused) || !CommaNumber(unused)) return false;
            } else if (AtKeyword("CHARACTERISTICS") || AtKeyword("VERSION")) {
                ++pos_;
                if (!Number(unused)) return false;
            } else {
                return Fail("unexpected '" + Current().text + "' in the dialog's header");
            }
        }
        dialog.style = styled.value_or(rc::WS_POPUP | rc::WS_BORDER | rc::WS_SYSMENU) | implied;
        ++pos_;  // BEGIN

        while (!AtKeyword("END") && !AtPunct('}')) {
            if (Current().type == TokenType::End) return Fail("missing END");
            DialogControl control;
            if (!Control(control)) return false;
            dialog.controls.push_back(std::move(control));
        }
        ++pos_;
        return true;
    }

    struct Shorthand {
        const char* keyword;
        const char* windowClass;
        bool hasText;
        uint32_t defaultStyle;  // when the statement gives no style
        uint32_t baseStyle;     // what a given style expression starts from
    };

    static const Shorthand* FindShorthand(const Token& token) {
        using namespace rc;
        static const Shorthand shorthands[] = {
            {"AUTO3STATE", "Button", true, BS_AUTO3STATE | WS_TABSTOP, BS_AUTO3STATE},
            {"AUTOCHECKBOX", "Button", true, BS_AUTOCHECKBOX | WS_TABSTOP, BS_AUTOCHECKBOX},
            {"AUTORADIOBUTTON", "Button", true, BS_AUTORADIOBUTTON | WS_TABSTOP,
             BS_AUTORADIOBUTTON},
            {"CHECKBOX", "Button", true, BS_CHECKBOX | WS_TABSTOP, BS_CHECKBOX | WS_TABSTOP},
            {"CTEXT", "Static", true, SS_CENTER | WS_GROUP, SS_CENTER},
            {"DEFPUSHBUTTON", "Button", true, BS_DEFPUSHBUTTON | WS_TABSTOP,
             BS_DEFPUSHBUTTON | WS_TABSTOP},
            {"GROUPBOX", "Button", true, BS_GROUPBOX, BS_GROUPBOX},
            {"LTEXT", "Static", true, SS_LEFT | WS_GROUP, SS_LEFT},
            {"PUSHBUTTON", "Button", true, BS_PUSHBUTTON | WS_TABSTOP, BS_PUSHBUTTON | WS_TABSTOP},
            {"RADIOBUTTON", "Button", true, BS_RADIOBUTTON | WS_TABSTOP, BS_RADIOBUTTON},
            {"RTEXT", "Static", true, SS_RIGHT | WS_GROUP, SS_RIGHT},
            {"STATE3", "Button", true, BS_3STATE | WS_TABSTOP, BS_3STATE},
            {"EDITTEXT", "Edit", false, ES_LEFT | WS_BORDER | WS_TABSTOP,
             ES_LEFT | WS_BORDER | WS_TABSTOP},
        };
        for (const Shorthand& shorthand : shorthands) {
            if (IsKeyword(token, shorthand.keyword)) return &shorthand;
        }
        return nullptr;
    }

    // The optional trailing fields of a control: style, extended style, help id.
    bool Trailing(DialogControl& control, uint32_t baseStyle) {
        if (!SkipComma()) return true;
        control.style = baseStyle | rc::WS_CHILD | rc::WS_VISIBLE;
        if (!Style(control.style)) return false;
        return TrailingExStyle(control);
    }

    bool TrailingExStyle(DialogControl& control) {
        int value = 0;
        if (SkipComma()) {
            if (!Number(value)) return false;
            control.exStyle = static_cast<uint32_t>(value);
        }
        if (SkipComma() && !Number(value)) return false;  // help id
        return true;
    }

    bool Rectangle(DialogRect& rect) {
        return Number(rect.x) && CommaNumber(rect.y) && CommaNumber(rect.width) &&
               CommaNumber(rect.height);
    }

    bool Control(DialogControl& control) {
        const Token& keyword = Current();
        if (const Shorthand* shorthand = FindShorthand(keyword)) {
            ++pos_;
            control.windowClass = shorthand->windowClass;
            if (shorthand->hasText &&
                (!TextOrNumber(control.text, control.imageId) || !Expect(',')))
                return false;
            if (!Number(control.id) || !Expect(',') || !Rectangle(control.rect)) return false;
            control.style = shorthand->defaultStyle | rc::WS_CHILD | rc::WS_VISIBLE;
            if (!Trailing(control, shorthand->baseStyle)) return false;
        } else if (IsKeyword(keyword, "ICON")) {
            ++pos_;
            control.windowClass = "Static";
            if (!TextOrNumber(control.text, control.imageId) || !Expect(',') ||
                !Number(control.id) || !CommaNumber(control.rect.x) || !CommaNumber(control.rect.y))
                return false;
            control.style = rc::SS_ICON | rc::WS_CHILD | rc::WS_VISIBLE;
            if (SkipComma()) {
                if (!Number(control.rect.width) || !CommaNumber(control.rect.height)) return false;
                if (SkipComma()) {
                    if (!Style(control.style) || !TrailingExStyle(control)) return false;
                }
            }
        } else if (IsKeyword(keyword, "CONTROL")) {
            ++pos_;
            if (!TextOrNumber(control.text, control.imageId) || !Expect(',') ||
                !Number(control.id) || !Expect(','))
                return false;
            if (Current().type == TokenType::String) {
                control.windowClass = Current().text;
            } else if (Current().type == TokenType::Identifier) {
                control.windowClass = Current().text;  // BUTTON, EDIT, STATIC ...
            } else {
                return Fail("expected a window class");
            }
            ++pos_;
            control.style = rc::WS_CHILD | rc::WS_VISIBLE;
            if (!Expect(',') || !Style(control.style) || !Expect(',') || !Rectangle(control.rect) ||
                !TrailingExStyle(control))
                return false;
        } else {
            return Fail("unknown control statement '" + keyword.text + "'");
        }
        control.kind = KindOf(control.windowClass, control.style);
        return true;
    }

    static ControlKind KindOf(const std::string& windowClass, uint32_t style) {
        std::string name = Upper(windowClass);
        if (name == "BUTTON") {
            switch (style & rc::BS_TYPEMASK) {
                case rc::BS_PUSHBUTTON:
                    return ControlKind::PushButton;
                case rc::BS_DEFPUSHBUTTON:
                    return ControlKind::DefPushButton;
                case rc::BS_CHECKBOX:
                    return ControlKind::CheckBox;
                case rc::BS_AUTOCHECKBOX:
                    return ControlKind::AutoCheckBox;
                case rc::BS_GROUPBOX:
                    return ControlKind::GroupBox;
                default:
                    return ControlKind::Other;
            }
        }
        if (name == "EDIT") return ControlKind::Edit;
        if (name == "STATIC") {
            uint32_t type = style & rc::SS_TYPEMASK;
            if (type == rc::SS_ICON) return ControlKind::Icon;
            if (type <= rc::SS_RIGHT || type == rc::SS_LEFTNOWORDWRAP)
                return ControlKind::StaticText;
        }
        return ControlKind::Other;
    }

    const std::map<std::string, std::string>& defines_;
    size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

std::map<std::string, int64_t> ParseDefines(std::string_view header) {
    std::map<std::string, std::string> texts;
    std::vector<Token> tokens;
    Lexer(header, texts).Run(tokens, nullptr);
    Parser parser(texts);
    std::map<std::string, int64_t> values;
    for (const auto& [name, text] : texts) {
        if (std::optional<int64_t> value = parser.Symbol(name)) values[name] = *value;
    }
    return values;
}

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view script, std::string_view header,
                                                  int dialogId, std::string* error) {
    std::map<std::string, std::string> defines;
    std::vector<Token> ignored;
    if (!Lexer(header, defines).Run(ignored, error)) return std::nullopt;
    std::vector<Token> tokens;
    if (!Lexer(script, defines).Run(tokens, error)) return std::nullopt;  // the script's win

    Parser parser(defines);
    parser.tokens = std::move(tokens);
    std::optional<DialogTemplate> dialog = parser.Dialog(dialogId);
    if (!dialog && error) *error = parser.error;
    return dialog;
}

}  // namespace quillet
