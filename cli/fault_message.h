#pragma once

#include <string>

#include "cli/line_tally.h"
#include "codec/decode_fault.h"

namespace quillet::cli {

// The window's message for malformed input with where and what added, e.g.
// `原 Base64 编码错误! (byte 41,943,017, line 551,882, column 5: 0x2D '-')`.
// Bytes are counted from 1; without `position` the line and column are left
// out.
std::string DescribeFault(const char* message, const DecodeFault& fault,
                          const TextPosition* position);

// A count with a comma between each group of three digits.
std::string GroupedDigits(uint64_t value);

}  // namespace quillet::cli
