// Quoted-printable kernels for SSSE3: blocks of 64 bytes as four 16-byte
// vectors, byte shuffles for the escapes and for dropping bytes.
#include "codec/quoted_printable/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include <immintrin.h>

#include "codec/quoted_printable/sse_steps.h"
#include "codec/quoted_printable/vector_loops.h"

namespace quillet {
namespace {

using namespace qp_vector;

inline uint64_t Bits(__m128i bytes, int chunk) {
    return static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(bytes))) << (16 * chunk);
}

struct Ssse3 {
    static void ClassifyForEncoding(const unsigned char* in, uint64_t* escape,
                                    uint64_t* whitespace) {
        uint64_t literal = 0;
        uint64_t blank = 0;
        for (int chunk = 0; chunk < 4; ++chunk) {
            const __m128i bytes = Load16(in + 16 * chunk);
            // 0x21 to 0x7E, compared as signed bytes, without "=".
            const __m128i visible = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x20)),
                                                  _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
            literal |=
                Bits(_mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')), visible), chunk);
            blank |= Bits(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' ')),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                          chunk);
        }
        *escape = ~(literal | blank);
        *whitespace = blank;
    }

    static void CopyBlock(const unsigned char* in, unsigned char* out) {
        for (int at = 0; at < 64; at += 16) Store16(out + at, Load16(in + at));
    }

    static void ExpandItems(const unsigned char* in, uint64_t escape, int items,
                            unsigned char* out) {
        ExpandItems64(in, escape, items, out);
    }

    static DecodeMasks ClassifyForDecoding(const unsigned char* in) {
        DecodeMasks masks = {0, 0, 0, 0, 0};
        for (int chunk = 0; chunk < 4; ++chunk) {
            const __m128i bytes = Load16(in + 16 * chunk);
            masks.equals |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')), chunk);
            masks.cr |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')), chunk);
            masks.lf |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), chunk);
            masks.dot |= Bits(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')), chunk);
        }
        // Hex digits matter only after an "=".
        if (masks.equals != 0)
            for (int chunk = 0; chunk < 4; ++chunk)
                masks.hex |= Bits(HexDigitBytes(Load16(in + 16 * chunk)), chunk);
        return masks;
    }

    static size_t DecodeItems(const unsigned char* in, uint64_t escapes, uint64_t keep,
                              unsigned char* out) {
        alignas(16) unsigned char kept[64 + 16];
        unsigned char* end = kept;
        for (int chunk = 0; chunk < 4; ++chunk) {
            const __m128i bytes = DecodedBytes16(
                in + 16 * chunk, static_cast<uint32_t>(escapes >> (16 * chunk)) & 0xFFFF);
            end = Compact16(bytes, static_cast<uint32_t>(keep >> (16 * chunk)) & 0xFFFF, end);
        }
        const size_t count = static_cast<size_t>(end - kept);
        CopyExact(out, kept, count);
        return count;
    }
};

void EncodeRunSsse3(const unsigned char** input, const unsigned char* inputEnd,
                    unsigned char** destination, int32_t* linePosition, bool dotStuffing) {
    qp_vector::EncodeRun<Ssse3>(input, inputEnd, destination, linePosition, dotStuffing);
}

void DecodeRunSsse3(const unsigned char** input, const unsigned char* inputEnd,
                    unsigned char** destination, bool* lineStart, bool dotStuffing) {
    qp_vector::DecodeRun<Ssse3>(input, inputEnd, destination, lineStart, dotStuffing);
}

}  // namespace

const QpKernels kQpSsse3Kernels = {"ssse3", EncodeRunSsse3, DecodeRunSsse3};

}  // namespace quillet

#endif
