#pragma once

// The length of a Base64 line, in input bytes and in the characters they
// encode to, for every coder, kernel and size function.

namespace quillet::base64_lines {

inline constexpr int kLineGroups = 19;
inline constexpr int kLineBytes = 3 * kLineGroups;  // 57
inline constexpr int kLineChars = 4 * kLineGroups;  // 76, then CR LF

}  // namespace quillet::base64_lines
