#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

// GB18030's two-byte codes: a lead byte 0x81 to 0xFE and a trail byte 0x40 to
// 0x7E or 0x80 to 0xFE, in that order; 0 where no character maps.
constexpr size_t kGb18030Leads = 126;
constexpr size_t kGb18030Trails = 190;
extern const char32_t kGb18030TwoByte[kGb18030Leads * kGb18030Trails];

// Four-byte codes up to U+FFFF, by linear index (each byte's place counted from
// 0x81 or 0x30). A range runs from its first index to the next range's, with
// consecutive code points from its first; code point 0 marks unassigned codes.
constexpr uint32_t kGb18030FourByteBmpCodes = 39420;
struct Gb18030Range {
    uint32_t firstIndex;
    uint32_t firstCodePoint;
};
extern const Gb18030Range kGb18030FourByte[];
extern const size_t kGb18030FourByteRanges;

}  // namespace quillet
