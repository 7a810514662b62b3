#pragma once

// Where the quoted-printable encoder breaks its lines and how it spells an
// escape, for the portable loops, the vector kernels and the size functions.

#include <cstdint>

namespace quillet::qp_format {

// A line is ended by a soft break once it holds this many characters; with
// the escape that may take it there, no line exceeds 76 before its CR LF.
inline constexpr int32_t kBreakAt = 73;
// Spaces and tabs at or past this position are escaped, so that a line never
// ends in whitespace a mail relay might strip.
inline constexpr int32_t kWhitespaceLimit = 64;
// The fewest items a broken line holds: every one an escape.
inline constexpr int32_t kFewestItemsPerLine = (kBreakAt + 2) / 3;  // 25

inline constexpr char kHexDigits[] = "0123456789ABCDEF";

}  // namespace quillet::qp_format
