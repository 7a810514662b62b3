// Quoted-printable kernels for AVX-512 with VBMI2: the AVX-512 blocks, but
// bytes are packed and escapes laid out with byte compression. Each encoding
// step spreads 21 bytes to three characters each (byte, high digit, low digit)
// and compresses away what a literal does not use, so a run of short escaped
// and literal stretches costs the same as any other run.
#include "codec/quoted_printable_kernels.h"

#ifdef QUILLET_QP_X86_KERNELS

#include <immintrin.h>

#include "codec/quoted_printable_avx512_steps.h"
#include "codec/quoted_printable_vector_loops.h"

namespace quillet {
namespace {

using namespace qp_vector;

// Input bytes per encoding step: three characters each fill a register but one
// byte, and their output (at most 63 characters) is shorter than a line, so a
// step ends a line at most once.
constexpr int kStepItems = 21;

// In the spread-out step, item i owns positions 3i (the byte, or "="), 3i + 1
// and 3i + 2 (its hex digits).
constexpr uint64_t kItemStarts = [] {
    uint64_t starts = 0;
    for (int item = 0; item < kStepItems; ++item) starts |= uint64_t{1} << (3 * item);
    return starts;
}();

// The spread-out positions an escape mask keeps: every item's first, and the
// digits of the escaped ones.
inline uint64_t KeptPositions(uint64_t escape) {
    const uint64_t escapeStarts = _pdep_u64(escape, kItemStarts);
    return kItemStarts | (escapeStarts << 1) | (escapeStarts << 2);
}

// How many items start before character `limit` (0 to 73) of the step's
// output, for the characters `kept` describes.
inline int ItemsStartingBefore(uint64_t kept, int limit) {
    return Popcount(_pext_u64(kItemStarts, kept) & LowBits(limit));
}

struct Avx512Vbmi2 : Avx512 {
    static size_t DecodeItems(const unsigned char* in, uint64_t escapes, uint64_t keep,
                              unsigned char* out) {
        const __m512i nibble = _mm512_set1_epi8(0x0F);
        const __m512i high = _mm512_and_si512(HexValues64(Load64(in + 1)), nibble);
        const __m512i low = _mm512_and_si512(HexValues64(Load64(in + 2)), nibble);
        const __m512i values = _mm512_or_si512(_mm512_slli_epi16(high, 4), low);
        const __m512i bytes = _mm512_mask_blend_epi8(escapes, Load64(in), values);
        const int count = Popcount(keep);
        _mm512_mask_storeu_epi8(out, LowBits(count), _mm512_maskz_compress_epi8(keep, bytes));
        return static_cast<size_t>(count);
    }
};

struct StepTables {
    // Position j of the spread-out step takes byte j / 3.
    alignas(64) unsigned char spreadIndex[64];
    // The hex digits in each 16-byte lane, for byte shuffles.
    alignas(64) unsigned char digits[64];
};

constexpr StepTables kTables = [] {
    StepTables tables{};
    for (int j = 0; j < 64; ++j) {
        tables.spreadIndex[j] = static_cast<unsigned char>(j < 63 ? j / 3 : 0);
        tables.digits[j] = static_cast<unsigned char>("0123456789ABCDEF"[j % 16]);
    }
    return tables;
}();

// The zero-masking form with every lane selected is the plain instruction;
// GCC 12 warns about the undefined fill of the plain form.
constexpr __mmask64 kAllBytes = ~__mmask64{0};

// Writes the characters of `spread` that `kept` marks, exactly; returns how many.
inline int WriteKept(__m512i spread, uint64_t kept, unsigned char* out) {
    const int count = Popcount(kept);
    _mm512_mask_storeu_epi8(out, LowBits(count), _mm512_maskz_compress_epi8(kept, spread));
    return count;
}

void EncodeRunAvx512Vbmi2(const unsigned char** input, const unsigned char* inputEnd,
                          unsigned char** destination, int32_t* linePosition, bool dotStuffing) {
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    int32_t position = *linePosition;

    const __m512i spreadBytes = _mm512_load_si512(kTables.spreadIndex);
    const __m512i digits = _mm512_load_si512(kTables.digits);
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const uint64_t digitPositions = (kItemStarts << 1) | (kItemStarts << 2);
    const uint64_t lowDigitPositions = kItemStarts << 2;

    while (inputEnd - in >= kStepItems) {
        if (position == 0 && dotStuffing && *in == '.') {
            out[0] = '.';
            out[1] = '.';
            out += 2;
            position = 2;
            ++in;
            continue;
        }

        const __m512i bytes = _mm512_maskz_loadu_epi8(LowBits(kStepItems), in);
        const uint64_t literal =
            Below(_mm512_sub_epi8(bytes, _mm512_set1_epi8(0x21)), 0x7F - 0x21) & ~Is(bytes, '=');
        const uint64_t whitespace = Is(bytes, ' ') | Is(bytes, '\t');
        const uint64_t always = ~(literal | whitespace) & LowBits(kStepItems);

        // Spaces and tabs starting at or past the whitespace limit are
        // escaped; the items before them keep their places either way.
        const int firstEscaped =
            position >= kWhitespaceLimit
                ? 0
                : ItemsStartingBefore(KeptPositions(always), kWhitespaceLimit - position);
        uint64_t escape = always | (whitespace & ~LowBits(firstEscaped));
        uint64_t kept = KeptPositions(escape);

        int consumed = kStepItems;
        int lineItems = kStepItems;
        const bool endsLine = position + Popcount(kept) >= kBreakAt;
        if (endsLine) {
            // The line ends with the last item starting before its 73rd
            // character. The items after it start the next line, where no
            // space or tab of this step reaches the limit.
            lineItems = ItemsStartingBefore(kept, kBreakAt - position);
            escape = (escape & LowBits(lineItems)) | (always & ~LowBits(lineItems));
            kept = KeptPositions(escape);
        }

        const __m512i spread = _mm512_maskz_permutexvar_epi8(kAllBytes, spreadBytes, bytes);
        const __m512i nibbles = _mm512_mask_blend_epi8(
            lowDigitPositions, _mm512_and_si512(_mm512_srli_epi16(spread, 4), nibble),
            _mm512_and_si512(spread, nibble));
        __m512i step =
            _mm512_mask_blend_epi8(digitPositions, spread, _mm512_shuffle_epi8(digits, nibbles));
        step = _mm512_mask_mov_epi8(step, _pdep_u64(escape, kItemStarts), _mm512_set1_epi8('='));

        const uint64_t lineEnd = LowBits(3 * lineItems);
        const int written = WriteKept(step, kept & lineEnd, out);
        out += written;
        if (!endsLine) {
            position += written;
        } else {
            out[0] = '=';
            out[1] = '\r';
            out[2] = '\n';
            out += 3;
            position = 0;
            if (lineItems == kStepItems || (dotStuffing && in[lineItems] == '.')) {
                // The step ended exactly with the line, or a dot to double
                // starts the next: the top of the loop goes on from there.
                consumed = lineItems;
            } else {
                const int rest = WriteKept(step, kept & ~lineEnd, out);
                out += rest;
                position = rest;
            }
        }
        in += consumed;
    }
    *input = in;
    *destination = out;
    *linePosition = position;
}

void DecodeRunAvx512Vbmi2(const unsigned char** input, const unsigned char* inputEnd,
                          unsigned char** destination, bool* lineStart, bool dotStuffing) {
    qp_vector::DecodeRun<Avx512Vbmi2>(input, inputEnd, destination, lineStart, dotStuffing);
}

}  // namespace

const QpKernels kQpAvx512Vbmi2Kernels = {"avx512vbmi2", EncodeRunAvx512Vbmi2, DecodeRunAvx512Vbmi2};

}  // namespace quillet

#endif
