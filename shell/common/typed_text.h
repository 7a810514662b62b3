#pragma once

#include <string>
#include <string_view>

namespace quillet {

// Text the user typed, pasted or dropped, as an edit box stores it: every line
// break (CR LF, LF or a lone CR) becomes CR LF, as in mail, and NUL bytes are
// left out, since a box's text ends at its first one. The bytes are UTF-8 or
// GB18030, in which neither CR, LF nor NUL occurs inside a character.
std::string TypedTextBytes(std::string_view bytes);

}  // namespace quillet
