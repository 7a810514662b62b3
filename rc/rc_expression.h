#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rc/rc_lexer.h"

namespace quillet::rc {

// A cursor over a script's tokens that evaluates numeric expressions, resolving
// symbols through the #defines and then the known constants. The dialog parser
// builds its statements on top of it.
class ExpressionParser {
public:
    explicit ExpressionParser(const DefineTexts& defines) : defines_(defines) {}

    std::vector<Token> tokens;
    std::string error;  // the first failure, with its line

    // The value of a #define or a known constant.
    std::optional<int64_t> Symbol(const std::string& name);

protected:
    const Token& Current() const { return tokens[pos_]; }
    bool AtPunct(char c) const {
        return Current().type == TokenType::Punct && Current().text[0] == c;
    }

    bool Fail(const std::string& what);
    bool Expect(char c);

    // numexpr, with C's precedence for the operators a script may use.
    std::optional<int64_t> Expression() { return Binary(0); }

    // The operators from `level` up: 0 is '|', 1 '^', 2 '&', 3 '+' and '-',
    // 4 '*', '/' and '%'; 5 is a unary expression.
    std::optional<int64_t> Binary(int level);
    std::optional<int64_t> Unary();

    size_t pos_ = 0;

private:
    const DefineTexts& defines_;
    int depth_ = 0;
};

}  // namespace quillet::rc
