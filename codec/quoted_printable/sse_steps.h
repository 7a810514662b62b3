#pragma once

// 16-byte steps of the quoted-printable vector kernels, on SSSE3 shuffles:
// the wider kernels use them too where a lane of 16 is all the work needs.
// Internal linkage throughout, like vector_loops.h.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

namespace quillet::qp_vector {
namespace {

struct ExpandTable {
    // Per 4-bit escape mask of a group of four bytes: where each character
    // comes from in the group's source [4 bytes, 4 high digits, 4 low digits,
    // 4 "="].
    alignas(16) unsigned char pattern[16][16];
};

constexpr ExpandTable MakeExpandTable() {
    ExpandTable table{};
    for (int mask = 0; mask < 16; ++mask) {
        int at = 0;
        for (int j = 0; j < 4; ++j) {
            if (mask & (1 << j)) {
                table.pattern[mask][at++] = static_cast<unsigned char>(12 + j);
                table.pattern[mask][at++] = static_cast<unsigned char>(4 + j);
                table.pattern[mask][at++] = static_cast<unsigned char>(8 + j);
            } else {
                table.pattern[mask][at++] = static_cast<unsigned char>(j);
            }
        }
        for (; at < 16; ++at) table.pattern[mask][at] = 0x80;
    }
    return table;
}

constexpr ExpandTable kExpand = MakeExpandTable();

struct CompactTable {
    // Per 8-bit keep mask: the positions of its bits in order, then 0x80s.
    alignas(8) unsigned char pattern[256][8];
};

constexpr CompactTable MakeCompactTable() {
    CompactTable table{};
    for (int mask = 0; mask < 256; ++mask) {
        int at = 0;
        for (int j = 0; j < 8; ++j)
            if (mask & (1 << j)) table.pattern[mask][at++] = static_cast<unsigned char>(j);
        for (; at < 8; ++at) table.pattern[mask][at] = 0x80;
    }
    return table;
}

constexpr CompactTable kCompact = MakeCompactTable();

inline __m128i Load16(const unsigned char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline void Store16(unsigned char* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Uppercase hex digits of the high and low halves of each byte.
inline void HexDigits(__m128i bytes, __m128i* high, __m128i* low) {
    const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B',
                                         'C', 'D', 'E', 'F');
    const __m128i nibble = _mm_set1_epi8(0x0F);
    *high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(bytes, 4), nibble));
    *low = _mm_shuffle_epi8(digits, _mm_and_si128(bytes, nibble));
}

// One group of four bytes from its source [4 bytes, 4 high digits, 4 low
// digits, 4 "="], with scratch up to 16 bytes on.
inline unsigned char* ExpandGroup(__m128i source, uint32_t escape, unsigned char* out) {
    const __m128i pattern =
        _mm_load_si128(reinterpret_cast<const __m128i*>(kExpand.pattern[escape]));
    Store16(out, _mm_shuffle_epi8(source, pattern));
    return out + 4 + 2 * __builtin_popcount(escape);
}

// Writes 16 bytes as literals or, where `escape` (16 bits) has a bit, as
// escapes: 16 + 2 * popcount(escape) characters, with scratch after them up to
// 16 bytes past the start of the last group's characters. Without a branch
// on the mask, for text whose masks follow no pattern.
inline unsigned char* ExpandGroups16(__m128i bytes, uint32_t escape, unsigned char* out) {
    __m128i high;
    __m128i low;
    HexDigits(bytes, &high, &low);
    const __m128i equals = _mm_set1_epi8('=');
    const __m128i bytesHighLo = _mm_unpacklo_epi32(bytes, high);
    const __m128i lowEqualsLo = _mm_unpacklo_epi32(low, equals);
    const __m128i bytesHighHi = _mm_unpackhi_epi32(bytes, high);
    const __m128i lowEqualsHi = _mm_unpackhi_epi32(low, equals);
    out = ExpandGroup(_mm_unpacklo_epi64(bytesHighLo, lowEqualsLo), escape & 0x0F, out);
    out = ExpandGroup(_mm_unpackhi_epi64(bytesHighLo, lowEqualsLo), (escape >> 4) & 0x0F, out);
    out = ExpandGroup(_mm_unpacklo_epi64(bytesHighHi, lowEqualsHi), (escape >> 8) & 0x0F, out);
    out = ExpandGroup(_mm_unpackhi_epi64(bytesHighHi, lowEqualsHi), (escape >> 12) & 0x0F, out);
    return out;
}

// ExpandGroups16, with a plain copy when nothing is escaped.
inline unsigned char* Expand16(const unsigned char* in, uint32_t escape, unsigned char* out) {
    const __m128i bytes = Load16(in);
    if (escape == 0) {
        Store16(out, bytes);
        return out + 16;
    }
    return ExpandGroups16(bytes, escape, out);
}

// The items of a 64-byte block, 16 bytes at a time.
inline void ExpandItems64(const unsigned char* in, uint64_t escape, int items, unsigned char* out) {
    for (int chunk = 0; chunk * 16 < items; ++chunk)
        out =
            Expand16(in + 16 * chunk, static_cast<uint32_t>(escape >> (16 * chunk)) & 0xFFFF, out);
}

// Values of hex digits, either case; anything for other bytes.
inline __m128i HexValues(__m128i chars) {
    const __m128i digit = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i letter =
        _mm_add_epi8(_mm_sub_epi8(_mm_or_si128(chars, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')),
                     _mm_set1_epi8(10));
    return _mm_or_si128(_mm_and_si128(isDigit, digit), _mm_andnot_si128(isDigit, letter));
}

// Bytes whose value is a hex digit, either case.
inline __m128i HexDigitBytes(__m128i chars) {
    const __m128i digit = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
    const __m128i isDigit = _mm_cmpeq_epi8(_mm_min_epu8(digit, _mm_set1_epi8(9)), digit);
    const __m128i letter =
        _mm_sub_epi8(_mm_or_si128(chars, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    const __m128i isLetter = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8(5)), letter);
    return _mm_or_si128(isDigit, isLetter);
}

// The byte at each position, or where `escapes` (16 bits) has a bit, the value
// of the two hex digits after it.
inline __m128i DecodedBytes16(const unsigned char* in, uint32_t escapes) {
    const __m128i bytes = Load16(in);
    if (escapes == 0) return bytes;
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(HexValues(Load16(in + 1)), nibble);
    const __m128i low = _mm_and_si128(HexValues(Load16(in + 2)), nibble);
    const __m128i values = _mm_or_si128(_mm_slli_epi16(high, 4), low);
    // Bit j of `escapes` to a full byte j.
    const __m128i spread =
        _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(escapes)),
                         _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1));
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i selected = _mm_cmpeq_epi8(_mm_and_si128(spread, bit), bit);
    return _mm_or_si128(_mm_and_si128(selected, values), _mm_andnot_si128(selected, bytes));
}

// Writes the bytes of `data` that `keep` (16 bits) marks, in order, to `out`
// with scratch up to 16 bytes on; returns the end of them.
inline unsigned char* Compact16(__m128i data, uint32_t keep, unsigned char* out) {
    const unsigned lowKeep = keep & 0xFF;
    const unsigned highKeep = (keep >> 8) & 0xFF;
    const __m128i lowPattern =
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact.pattern[lowKeep]));
    const __m128i highPattern =
        _mm_add_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(kCompact.pattern[highKeep])),
                     _mm_set1_epi8(8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(data, lowPattern));
    out += __builtin_popcount(lowKeep);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(data, highPattern));
    return out + __builtin_popcount(highKeep);
}

// Copies exactly n bytes (0 to 64), with overlapping moves instead of a loop
// over bytes.
inline void CopyExact(unsigned char* out, const unsigned char* from, size_t n) {
    if (n >= 16) {
        for (size_t at = 0; at + 16 < n; at += 16) Store16(out + at, Load16(from + at));
        Store16(out + n - 16, Load16(from + n - 16));
    } else if (n >= 8) {
        __builtin_memcpy(out, from, 8);
        __builtin_memcpy(out + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        __builtin_memcpy(out, from, 4);
        __builtin_memcpy(out + n - 4, from + n - 4, 4);
    } else if (n >= 2) {
        __builtin_memcpy(out, from, 2);
        __builtin_memcpy(out + n - 2, from + n - 2, 2);
    } else if (n == 1) {
        out[0] = from[0];
    }
}

}  // namespace
}  // namespace quillet::qp_vector
