#include "rc/rc_expression.h"

#include <string_view>
#include <utility>

#include "rc/rc_constants.h"

namespace quillet::rc {

std::optional<int64_t> ExpressionParser::Symbol(const std::string& name) {
    auto found = defines_.find(name);
    if (found == defines_.end()) return KnownConstant(name);
    if (depth_ > 32) return std::nullopt;  // a define that refers to itself
    std::vector<Token> valueTokens;
    DefineTexts unused;
    if (!Tokenize(found->second, unused, valueTokens, nullptr)) return std::nullopt;
    ExpressionParser inner(defines_);
    inner.tokens = std::move(valueTokens);
    inner.depth_ = depth_ + 1;
    std::optional<int64_t> value = inner.Expression();
    if (!value || inner.Current().type != TokenType::End) return std::nullopt;
    return value;
}

bool ExpressionParser::Fail(const std::string& what) {
    if (error.empty()) error = "line " + std::to_string(Current().line) + ": " + what;
    return false;
}

bool ExpressionParser::Expect(char c) {
    if (!AtPunct(c)) return Fail(std::string("expected '") + c + "'");
    ++pos_;
    return true;
}

std::optional<int64_t> ExpressionParser::Binary(int level) {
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

std::optional<int64_t> ExpressionParser::Unary() {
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

}  // namespace quillet::rc
