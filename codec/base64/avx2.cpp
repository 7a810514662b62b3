// Base64 kernels for AVX2: the SSSE3 steps on both 128-bit lanes at once,
// 24 bytes to 32 characters and back.
#include "codec/base64/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include <immintrin.h>

#include "codec/base64/vector_loops.h"

namespace quillet {
namespace {

// Byte shuffles act within each 128-bit lane, so every table is the 16-byte
// one twice.
inline __m256i Twice(__m128i table) {
    return _mm256_broadcastsi128_si256(table);
}

// Six-bit values to characters: 0-25 (offset slot 13), 26-51 (0), 52-61
// (1-10), 62 (11), 63 (12).
inline __m256i ValuesToCharacters(__m256i values) {
    const __m256i offsets =
        Twice(_mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                            '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0));
    __m256i index = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
    const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), values);
    index = _mm256_or_si256(index, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
    return _mm256_add_epi8(values, _mm256_shuffle_epi8(offsets, index));
}

// 24 bytes to 32 characters: the 12 bytes of each lane that `spread` picks
// (see the SSSE3 kernel for the multiplies).
inline __m256i EncodeBlock(__m256i bytes, __m256i spread) {
    const __m256i groups = _mm256_shuffle_epi8(bytes, spread);
    const __m256i first = _mm256_mulhi_epu16(
        _mm256_and_si256(groups, _mm256_set1_epi32(0x0fc0fc00)), _mm256_set1_epi32(0x04000040));
    const __m256i second = _mm256_mullo_epi16(
        _mm256_and_si256(groups, _mm256_set1_epi32(0x003f03f0)), _mm256_set1_epi32(0x01000010));
    return ValuesToCharacters(_mm256_or_si256(first, second));
}

// Each group of three bytes b0 b1 b2 spread over a 32-bit lane as b1 b0 b2
// b1, for 4 groups from byte `from` of a 16-byte lane.
#define QUILLET_SPREAD(from)                                                                 \
    (from) + 1, (from) + 0, (from) + 2, (from) + 1, (from) + 4, (from) + 3, (from) + 5,      \
        (from) + 4, (from) + 7, (from) + 6, (from) + 8, (from) + 7, (from) + 10, (from) + 9, \
        (from) + 11, (from) + 10

// The 24 bytes from `in`, read by one 32-byte load 4 bytes before them:
// the low lane holds the first 12 at 4 to 15, the high lane the next 12 at 0
// to 11. Reads in[-4, 28).
inline __m256i EncodeAt(const unsigned char* in) {
    const __m256i spread = _mm256_setr_epi8(QUILLET_SPREAD(4), QUILLET_SPREAD(0));
    return EncodeBlock(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in - 4)), spread);
}

// The 12 bytes from `in` to 16 characters. Reads in[0, 16).
inline __m128i EncodeQuarterAt(const unsigned char* in) {
    const __m256i spread = _mm256_setr_epi8(QUILLET_SPREAD(0), QUILLET_SPREAD(0));
    const __m256i bytes =
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)));
    return _mm256_castsi256_si128(EncodeBlock(bytes, spread));
}

#undef QUILLET_SPREAD

// Characters to 6-bit values and a mask of the lanes outside the alphabet; the
// nibble tables are those of the SSSE3 kernel.
inline __m256i CharactersToValues(__m256i chars, uint32_t* dirty) {
    const __m256i lowMask = _mm256_set1_epi8(0x0f);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(chars, 4), lowMask);
    const __m256i low = _mm256_and_si256(chars, lowMask);
    const __m256i columns = Twice(_mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                                                0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10));
    const __m256i outside = Twice(_mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                0x11, 0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a));
    const __m256i clash =
        _mm256_and_si256(_mm256_shuffle_epi8(columns, high), _mm256_shuffle_epi8(outside, low));
    *dirty = ~static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(clash, _mm256_setzero_si256())));

    const __m256i offsets = Twice(_mm_setr_epi8(0, 63 - '/', 62 - '+', 52 - '0', -'A', -'A',
                                                26 - 'a', 26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0));
    const __m256i slot = _mm256_add_epi8(high, _mm256_cmpeq_epi8(chars, _mm256_set1_epi8('/')));
    return _mm256_add_epi8(chars, _mm256_shuffle_epi8(offsets, slot));
}

// Four 6-bit values per 32-bit lane to three bytes, packed to the low 24.
inline __m256i PackValues(__m256i values) {
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i lanes = _mm256_shuffle_epi8(
        groups, Twice(_mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1)));
    return _mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7));
}

struct Avx2 {
    static constexpr size_t kLineUnderread = 4;
    static constexpr size_t kLineOverread = 4;
    static constexpr bool kEndsLine = true;
    static constexpr size_t kPrefetchDistance = 4096;
    static constexpr size_t kChars = 32;

    // Characters 0-31 and 32-63 from two blocks, then 62-75 and the CR LF
    // from a quarter block of 60-75 shifted along two places: three stores
    // of exactly the line and its break.
    static void EncodeLine(const unsigned char* in, unsigned char* out) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), EncodeAt(in));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), EncodeAt(in + 24));
        const __m128i lineBreak =
            _mm_setr_epi8('\r', '\n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 62),
                         _mm_alignr_epi8(lineBreak, EncodeQuarterAt(in + 45), 2));
    }

    static uint64_t DecodeWindow(const unsigned char* in, unsigned char* out, size_t room) {
        uint32_t dirty;
        const __m256i chars = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in));
        const __m256i bytes = PackValues(CharactersToValues(chars, &dirty));
        if (room >= 32) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bytes);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16),
                             _mm256_extracti128_si256(bytes, 1));
        }
        return dirty;
    }
};

void EncodeLinesAvx2(const unsigned char* input, size_t lines, const unsigned char* inputEnd,
                     unsigned char* destination) {
    base64_vector::EncodeLines<Avx2>(input, lines, inputEnd, destination);
}

void DecodeRunAvx2(const unsigned char** input, const unsigned char* inputEnd,
                   unsigned char** destination, unsigned char* destinationEnd) {
    base64_vector::DecodeRun<Avx2>(input, inputEnd, destination, destinationEnd);
}

}  // namespace

const Base64Kernels kBase64Avx2Kernels = {"avx2", EncodeLinesAvx2, DecodeRunAvx2};

}  // namespace quillet

#endif
