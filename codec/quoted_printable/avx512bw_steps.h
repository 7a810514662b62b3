#pragma once

// The AVX-512 (F, BW and VL) steps of the quoted-printable kernels, shared by
// the AVX-512 kernel files. Internal linkage throughout, like vector_loops.h.

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "codec/quoted_printable/sse_steps.h"
#include "codec/quoted_printable/vector_loops.h"

namespace quillet::qp_vector {
namespace {

inline __m512i Load64(const unsigned char* p) {
    return _mm512_loadu_si512(p);
}

inline uint64_t Is(__m512i bytes, char c) {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(c));
}

// Unsigned bytes below `limit`.
inline uint64_t Below(__m512i bytes, char limit) {
    return _mm512_cmplt_epu8_mask(bytes, _mm512_set1_epi8(limit));
}

// The zero-masking forms below with every lane selected are the plain
// instructions; GCC 12 warns about the undefined fill of the plain forms.
constexpr __mmask16 kAllLanes = 0xFFFF;

// Writes the bytes of 16-byte quarter kQuarter of `bytes` that `keep` marks,
// in order; returns how many.
template <int kQuarter>
inline unsigned PackQuarter(__m512i bytes, uint64_t keep, unsigned char* out) {
    const __mmask16 kept = static_cast<__mmask16>(keep >> (16 * kQuarter));
    const __m128i quarter = _mm512_maskz_extracti32x4_epi32(0x0F, bytes, kQuarter);
    const __m512i packed =
        _mm512_maskz_compress_epi32(kept, _mm512_maskz_cvtepu8_epi32(kAllLanes, quarter));
    const unsigned count = static_cast<unsigned>(__builtin_popcount(kept));
    _mm_mask_storeu_epi8(out, static_cast<__mmask16>((1u << count) - 1),
                         _mm512_maskz_cvtepi32_epi8(kAllLanes, packed));
    return count;
}

struct Avx512Bw {
    static void ClassifyForEncoding(const unsigned char* in, uint64_t* escape,
                                    uint64_t* whitespace) {
        const __m512i bytes = Load64(in);
        // 0x21 to 0x7E without "=".
        const uint64_t literal =
            Below(_mm512_sub_epi8(bytes, _mm512_set1_epi8(0x21)), 0x7F - 0x21) & ~Is(bytes, '=');
        const uint64_t blank = Is(bytes, ' ') | Is(bytes, '\t');
        *escape = ~(literal | blank);
        *whitespace = blank;
    }

    // Two 32-byte moves: the output is rarely aligned, and a 64-byte store
    // then always splits across cache lines.
    static void CopyBlock(const unsigned char* in, unsigned char* out) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32)));
    }

    static void ExpandItems(const unsigned char* in, uint64_t escape, int items,
                            unsigned char* out) {
        ExpandItems64(in, escape, items, out);
    }

    static DecodeMasks ClassifyForDecoding(const unsigned char* in) {
        const __m512i bytes = Load64(in);
        DecodeMasks masks;
        masks.equals = Is(bytes, '=');
        masks.cr = Is(bytes, '\r');
        masks.lf = Is(bytes, '\n');
        masks.dot = Is(bytes, '.');
        masks.hex = Below(_mm512_sub_epi8(bytes, _mm512_set1_epi8('0')), 10) |
                    Below(_mm512_sub_epi8(_mm512_or_si512(bytes, _mm512_set1_epi8(0x20)),
                                          _mm512_set1_epi8('a')),
                          6);
        return masks;
    }

    static size_t DecodeItems(const unsigned char* in, uint64_t escapes, uint64_t keep,
                              unsigned char* out) {
        __m512i bytes = Load64(in);
        if (escapes != 0) {
            const __m512i nibble = _mm512_set1_epi8(0x0F);
            const __m512i high = _mm512_and_si512(HexValues64(Load64(in + 1)), nibble);
            const __m512i low = _mm512_and_si512(HexValues64(Load64(in + 2)), nibble);
            const __m512i values = _mm512_or_si512(_mm512_slli_epi16(high, 4), low);
            bytes = _mm512_mask_blend_epi8(escapes, bytes, values);
        }
        unsigned char* at = out;
        at += PackQuarter<0>(bytes, keep, at);
        at += PackQuarter<1>(bytes, keep, at);
        at += PackQuarter<2>(bytes, keep, at);
        at += PackQuarter<3>(bytes, keep, at);
        return static_cast<size_t>(at - out);
    }

    // Values of hex digits, either case; anything for other bytes.
    static __m512i HexValues64(__m512i chars) {
        const __m512i digit = _mm512_sub_epi8(chars, _mm512_set1_epi8('0'));
        const __m512i letter = _mm512_add_epi8(
            _mm512_sub_epi8(_mm512_or_si512(chars, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('a')),
            _mm512_set1_epi8(10));
        return _mm512_mask_blend_epi8(Below(digit, 10), letter, digit);
    }
};

}  // namespace
}  // namespace quillet::qp_vector
