// Base64 kernels for SSSE3: 12 bytes to 16 characters and back per step.
#include "codec/base64/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include <tmmintrin.h>

#include "codec/base64/vector_loops.h"

namespace quillet {
namespace {

// Six-bit values to characters. The value's range picks an offset from a
// small table: 0-25 (index 13), 26-51 (0), 52-61 (1-10), 62 (11), 63 (12).
inline __m128i ValuesToCharacters(__m128i values) {
    const __m128i offsets =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    __m128i index = _mm_subs_epu8(values, _mm_set1_epi8(51));
    const __m128i upper = _mm_cmpgt_epi8(_mm_set1_epi8(26), values);
    index = _mm_or_si128(index, _mm_and_si128(upper, _mm_set1_epi8(13)));
    return _mm_add_epi8(values, _mm_shuffle_epi8(offsets, index));
}

// The first 12 bytes of `bytes` to 16 characters. Each group b0 b1 b2 is laid
// out as the 16-bit words b0:b1 and b1:b2, from which one multiply-high and
// one multiply-low move the four 6-bit fields to the bottom of their bytes.
inline __m128i EncodeBlock(__m128i bytes) {
    const __m128i spread =
        _mm_shuffle_epi8(bytes, _mm_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10));
    const __m128i first = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0fc0fc00)),
                                          _mm_set1_epi32(0x04000040));
    const __m128i second = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003f03f0)),
                                           _mm_set1_epi32(0x01000010));
    return ValuesToCharacters(_mm_or_si128(first, second));
}

inline void EncodeAt(const unsigned char* in, unsigned char* out) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), EncodeBlock(bytes));
}

// Characters to 6-bit values, with a mask of the lanes outside the alphabet.
// A character is outside when the bit sets of its two nibbles meet: the high
// nibble names its column (bit 0: 0x2_, 1: 0x3_, 2: 0x4_ and 0x6_, 3: 0x5_ and
// 0x7_, 4: every other), the low nibble the columns where it is no letter.
inline __m128i CharactersToValues(__m128i chars, int* dirty) {
    const __m128i lowMask = _mm_set1_epi8(0x0f);
    const __m128i high = _mm_and_si128(_mm_srli_epi32(chars, 4), lowMask);
    const __m128i low = _mm_and_si128(chars, lowMask);
    const __m128i columns = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10,
                                          0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m128i outside = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                          0x11, 0x13, 0x1a, 0x1b, 0x1b, 0x1b, 0x1a);
    const __m128i clash =
        _mm_and_si128(_mm_shuffle_epi8(columns, high), _mm_shuffle_epi8(outside, low));
    *dirty = ~_mm_movemask_epi8(_mm_cmpeq_epi8(clash, _mm_setzero_si128())) & 0xffff;

    // The offset to the value depends on the high nibble alone, except that
    // "/" and "+" share one; "/" moves down a slot.
    const __m128i offsets = _mm_setr_epi8(0, 63 - '/', 62 - '+', 52 - '0', -'A', -'A', 26 - 'a',
                                          26 - 'a', 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i slot = _mm_add_epi8(high, _mm_cmpeq_epi8(chars, _mm_set1_epi8('/')));
    return _mm_add_epi8(chars, _mm_shuffle_epi8(offsets, slot));
}

// Four 6-bit values per 32-bit lane to three bytes, packed to the low 12.
inline __m128i PackValues(__m128i values) {
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    return _mm_shuffle_epi8(groups,
                            _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
}

struct Ssse3 {
    static constexpr size_t kLineUnderread = 0;
    static constexpr size_t kLineOverread = 4;
    static constexpr bool kEndsLine = false;
    static constexpr size_t kPrefetchDistance = 0;
    static constexpr size_t kChars = 16;

    // Four blocks, then one more ending at the line's end, overlapping the
    // fourth by a group.
    static void EncodeLine(const unsigned char* in, unsigned char* out) {
        EncodeAt(in, out);
        EncodeAt(in + 12, out + 16);
        EncodeAt(in + 24, out + 32);
        EncodeAt(in + 36, out + 48);
        EncodeAt(in + 45, out + 60);
    }

    static uint64_t DecodeWindow(const unsigned char* in, unsigned char* out, size_t room) {
        int dirty;
        const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i bytes = PackValues(CharactersToValues(chars, &dirty));
        if (room >= 16) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        } else {
            unsigned char block[16];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(block), bytes);
            __builtin_memcpy(out, block, 12);
        }
        return static_cast<uint64_t>(dirty);
    }
};

void EncodeLinesSsse3(const unsigned char* input, size_t lines, const unsigned char* inputEnd,
                      unsigned char* destination) {
    base64_vector::EncodeLines<Ssse3>(input, lines, inputEnd, destination);
}

void DecodeRunSsse3(const unsigned char** input, const unsigned char* inputEnd,
                    unsigned char** destination, unsigned char* destinationEnd) {
    base64_vector::DecodeRun<Ssse3>(input, inputEnd, destination, destinationEnd);
}

}  // namespace

const Base64Kernels kBase64Ssse3Kernels = {"ssse3", EncodeLinesSsse3, DecodeRunSsse3};

}  // namespace quillet

#endif
