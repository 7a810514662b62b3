#pragma once

// The Base64 alphabet and what is built straight from it: the decode table and
// the coder of one group of three bytes. The stream coders, the reference
// coders and the AVX-512 kernel read them from here; each keeps its own loops.
// Internal linkage throughout, so the kernel files built for other instruction
// sets can include it too without sharing code at link time.

#include <array>
#include <cstdint>

namespace quillet::base64_alphabet {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kPad = '=';

// Decode table marks: an entry with one of the two high bits set is not a
// 6-bit value, so one test on the OR of four lookups screens a whole group.
constexpr unsigned char kSkip = 0x40;  // CR, LF
constexpr unsigned char kEnd = 0x80;   // "="
constexpr unsigned char kBad = 0xFF;
constexpr unsigned char kNotValue = 0xC0;

constexpr std::array<unsigned char, 256> MakeDecodeTable() {
    std::array<unsigned char, 256> table{};
    for (auto& entry : table) entry = kBad;
    for (unsigned char v = 0; v < 64; ++v) table[static_cast<unsigned char>(kAlphabet[v])] = v;
    table['\r'] = kSkip;
    table['\n'] = kSkip;
    table[kPad] = kEnd;
    return table;
}
constexpr std::array<unsigned char, 256> kDecode = MakeDecodeTable();

inline void EncodeGroup(const unsigned char* in, unsigned char* out) {
    const uint32_t v = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    out[0] = kAlphabet[v >> 18];
    out[1] = kAlphabet[(v >> 12) & 63];
    out[2] = kAlphabet[(v >> 6) & 63];
    out[3] = kAlphabet[v & 63];
}

}  // namespace
}  // namespace quillet::base64_alphabet
