#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::rc {

enum class TokenType { Identifier, Number, String, Punct, End };

struct Token {
    TokenType type = TokenType::End;
    std::string text;  // identifier, decoded string, or the punctuation character
    int64_t number = 0;
    int line = 0;
};

// `#define` names and their value texts, not yet evaluated.
using DefineTexts = std::map<std::string, std::string>;

// Splits a script or header into `tokens`, the last of which is an End token.
// `#define NAME value` lines are collected into `defines` as text (a later one
// replaces an earlier one of the same name); other preprocessor lines are
// skipped, as the resource compiler's preprocessor would have consumed them.
// False when the text cannot be split; `error` then says where.
bool Tokenize(std::string_view text, DefineTexts& defines, std::vector<Token>& tokens,
              std::string* error);

}  // namespace quillet::rc
