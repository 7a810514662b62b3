// Quoted-printable kernels for AVX2: the SSSE3 steps with the classifying and
// the hex digit values done 32 bytes at a time.
#include "codec/quoted_printable/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include <immintrin.h>

#include "codec/quoted_printable/sse_steps.h"
#include "codec/quoted_printable/vector_loops.h"

namespace quillet {
namespace {

using namespace qp_vector;

inline __m256i Load32(const unsigned char* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline void Store32(unsigned char* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

inline uint64_t Bits(__m256i bytes, int half) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(bytes))) << (32 * half);
}

inline __m256i Is(__m256i bytes, char c) {
    return _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(c));
}

// Unsigned bytes below `limit`.
inline __m256i Below(__m256i bytes, char limit) {
    return _mm256_cmpeq_epi8(_mm256_min_epu8(bytes, _mm256_set1_epi8(static_cast<char>(limit - 1))),
                             bytes);
}

// Values of hex digits, either case; anything for other bytes.
inline __m256i HexValues32(__m256i chars) {
    const __m256i digit = _mm256_sub_epi8(chars, _mm256_set1_epi8('0'));
    const __m256i letter = _mm256_add_epi8(
        _mm256_sub_epi8(_mm256_or_si256(chars, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a')),
        _mm256_set1_epi8(10));
    return _mm256_blendv_epi8(letter, digit, Below(digit, 10));
}

struct Avx2 {
    static void ClassifyForEncoding(const unsigned char* in, uint64_t* escape,
                                    uint64_t* whitespace) {
        uint64_t literal = 0;
        uint64_t blank = 0;
        for (int half = 0; half < 2; ++half) {
            const __m256i bytes = Load32(in + 32 * half);
            // 0x21 to 0x7E, compared as signed bytes, without "=".
            const __m256i visible =
                _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8(0x20)),
                                 _mm256_cmpgt_epi8(_mm256_set1_epi8(0x7F), bytes));
            literal |= Bits(_mm256_andnot_si256(Is(bytes, '='), visible), half);
            blank |= Bits(_mm256_or_si256(Is(bytes, ' '), Is(bytes, '\t')), half);
        }
        *escape = ~(literal | blank);
        *whitespace = blank;
    }

    static void CopyBlock(const unsigned char* in, unsigned char* out) {
        Store32(out, Load32(in));
        Store32(out + 32, Load32(in + 32));
    }

    static void ExpandItems(const unsigned char* in, uint64_t escape, int items,
                            unsigned char* out) {
        ExpandItems64(in, escape, items, out);
    }

    static DecodeMasks ClassifyForDecoding(const unsigned char* in) {
        DecodeMasks masks = {0, 0, 0, 0, 0};
        for (int half = 0; half < 2; ++half) {
            const __m256i bytes = Load32(in + 32 * half);
            masks.equals |= Bits(Is(bytes, '='), half);
            masks.cr |= Bits(Is(bytes, '\r'), half);
            masks.lf |= Bits(Is(bytes, '\n'), half);
            masks.dot |= Bits(Is(bytes, '.'), half);
        }
        // Hex digits matter only after an "=".
        if (masks.equals != 0) {
            for (int half = 0; half < 2; ++half) {
                const __m256i bytes = Load32(in + 32 * half);
                const __m256i letter = _mm256_sub_epi8(
                    _mm256_or_si256(bytes, _mm256_set1_epi8(0x20)), _mm256_set1_epi8('a'));
                masks.hex |=
                    Bits(_mm256_or_si256(Below(_mm256_sub_epi8(bytes, _mm256_set1_epi8('0')), 10),
                                         Below(letter, 6)),
                         half);
            }
        }
        return masks;
    }

    static size_t DecodeItems(const unsigned char* in, uint64_t escapes, uint64_t keep,
                              unsigned char* out) {
        unsigned char kept[64 + 16];
        unsigned char* end = kept;
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        // Bit j of a 32-bit mask to a full byte j.
        const __m256i spreadIndex =
            _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2,
                             3, 3, 3, 3, 3, 3, 3, 3);
        const __m256i bit = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201ULL));
        for (int half = 0; half < 2; ++half) {
            const unsigned char* at = in + 32 * half;
            __m256i bytes = Load32(at);
            const uint32_t halfEscapes = static_cast<uint32_t>(escapes >> (32 * half));
            if (halfEscapes != 0) {
                const __m256i high = _mm256_and_si256(HexValues32(Load32(at + 1)), nibble);
                const __m256i low = _mm256_and_si256(HexValues32(Load32(at + 2)), nibble);
                const __m256i values = _mm256_or_si256(_mm256_slli_epi16(high, 4), low);
                // Every dword holds the whole mask; the shuffle stays within
                // each 128-bit lane, so the upper lane picks mask bytes 2 and 3.
                const __m256i spread = _mm256_shuffle_epi8(
                    _mm256_set1_epi32(static_cast<int>(halfEscapes)), spreadIndex);
                const __m256i selected = _mm256_cmpeq_epi8(_mm256_and_si256(spread, bit), bit);
                bytes = _mm256_blendv_epi8(bytes, values, selected);
            }
            const uint32_t halfKeep = static_cast<uint32_t>(keep >> (32 * half));
            end = Compact16(_mm256_castsi256_si128(bytes), halfKeep & 0xFFFF, end);
            end = Compact16(_mm256_extracti128_si256(bytes, 1), halfKeep >> 16, end);
        }
        const size_t count = static_cast<size_t>(end - kept);
        CopyExact(out, kept, count);
        return count;
    }
};

void EncodeRunAvx2(const unsigned char** input, const unsigned char* inputEnd,
                   unsigned char** destination, int32_t* linePosition, bool dotStuffing) {
    qp_vector::EncodeRun<Avx2>(input, inputEnd, destination, linePosition, dotStuffing);
}

void DecodeRunAvx2(const unsigned char** input, const unsigned char* inputEnd,
                   unsigned char** destination, bool* lineStart, bool dotStuffing) {
    qp_vector::DecodeRun<Avx2>(input, inputEnd, destination, lineStart, dotStuffing);
}

}  // namespace

const QpKernels kQpAvx2Kernels = {"avx2", EncodeRunAvx2, DecodeRunAvx2};

}  // namespace quillet

#endif
