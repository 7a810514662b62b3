// Quoted-printable kernels for AVX-512 with VBMI2: decoding blocks whose bytes
// are packed by byte compression, and an encoder of its own.
// Each encoding step spreads 21 bytes to three characters each (byte or "=",
// high digit, low digit) and compresses away the two a literal does not use,
// so short alternating runs of escaped and literal bytes cost no more than
// any other input. Where the line ends is found from bit masks of the step.
#include "codec/quoted_printable/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include <immintrin.h>

#include "codec/quoted_printable/avx512bw_steps.h"
#include "codec/quoted_printable/format.h"
#include "codec/quoted_printable/vector_loops.h"

namespace quillet {
namespace {

using namespace qp_vector;

// Input bytes per encoding step: three characters each fill a register but
// one byte, and their output (at most 63 characters) is shorter than a line,
// so a step ends a line at most once.
constexpr int kStepItems = 21;

// In the spread-out step, item i owns positions 3i (the byte, or "="), 3i + 1
// and 3i + 2 (its hex digits).
constexpr uint64_t kItemStarts = [] {
    uint64_t starts = 0;
    for (int item = 0; item < kStepItems; ++item) starts |= uint64_t{1} << (3 * item);
    return starts;
}();
constexpr uint64_t kHighDigits = kItemStarts << 1;
constexpr uint64_t kLowDigits = kItemStarts << 2;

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
        tables.digits[j] = static_cast<unsigned char>(qp_format::kHexDigits[j % 16]);
    }
    return tables;
}();

// The zero-masking form with every lane selected is the plain instruction;
// GCC 12 warns about the undefined fill of the plain form.
constexpr __mmask64 kAllBytes = ~__mmask64{0};

// The low `count` bits (0 to 255; all of them from 64 on), without a branch.
inline uint64_t FirstBits(int count) {
    return _bzhi_u64(~uint64_t{0}, static_cast<unsigned>(count));
}

// The spread-out positions kept for the items that `escape` marks: their
// digits. Every item keeps its first position besides.
inline uint64_t DigitPositions(uint64_t escape) {
    // Each marked start times 6 sets the two bits after it; they never carry.
    return _pdep_u64(escape, kItemStarts) * 6;
}

// Writes the characters of `spread` that `kept` marks, exactly; returns how many.
inline int WriteKept(__m512i spread, uint64_t kept, unsigned char* out) {
    const int count = Popcount(kept);
    _mm512_mask_storeu_epi8(out, FirstBits(count), _mm512_maskz_compress_epi8(kept, spread));
    return count;
}

// The line position carries from each step to the next, so what depends on
// it is kept short: everything the step's bytes alone decide is worked out
// first.
void EncodeRunAvx512Vbmi2(const unsigned char** input, const unsigned char* inputEnd,
                          unsigned char** destination, int32_t* linePosition, bool dotStuffing) {
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    int32_t position = *linePosition;

    const __m512i spreadBytes = _mm512_load_si512(kTables.spreadIndex);
    const __m512i digits = _mm512_load_si512(kTables.digits);
    const __m512i nibble = _mm512_set1_epi8(0x0F);

    while (inputEnd - in >= kStepItems) {
        if (position == 0 && dotStuffing && *in == '.') {
            out[0] = '.';
            out[1] = '.';
            out += 2;
            position = 2;
            ++in;
            continue;
        }

        const __m512i bytes = _mm512_maskz_loadu_epi8(FirstBits(kStepItems), in);
        const uint64_t literal =
            Below(_mm512_sub_epi8(bytes, _mm512_set1_epi8(0x21)), 0x7F - 0x21) & ~Is(bytes, '=');
        const uint64_t whitespace = Is(bytes, ' ') | Is(bytes, '\t');
        const uint64_t always = ~(literal | whitespace) & FirstBits(kStepItems);

        const __m512i spread = _mm512_maskz_permutexvar_epi8(kAllBytes, spreadBytes, bytes);
        const __m512i nibbles = _mm512_mask_blend_epi8(
            kLowDigits, _mm512_and_si512(_mm512_srli_epi16(spread, 4), nibble),
            _mm512_and_si512(spread, nibble));
        const __m512i characters = _mm512_mask_blend_epi8(kHighDigits | kLowDigits, spread,
                                                          _mm512_shuffle_epi8(digits, nibbles));
        const __m512i equals = _mm512_set1_epi8('=');

        if (always == FirstBits(kStepItems)) {
            // Every item escaped, as in text of other scripts: all 63
            // characters are kept, and the line's end follows from the line
            // position alone, so nothing waits on the bytes to find it.
            const __m512i escaped = _mm512_mask_mov_epi8(characters, kItemStarts, equals);
            constexpr int kChars = 3 * kStepItems;
            if (position + kChars < kBreakAt) {
                _mm512_mask_storeu_epi8(out, FirstBits(kChars), escaped);
                out += kChars;
                position += kChars;
                in += kStepItems;
                continue;
            }
            // The items starting before the line's 73rd character, then the
            // soft break, then the rest moved 3 places on.
            const int lineChars = 3 * ((kBreakAt - position + 2) / 3);
            _mm512_mask_storeu_epi8(out, FirstBits(lineChars), escaped);
            out[lineChars] = '=';
            out[lineChars + 1] = '\r';
            out[lineChars + 2] = '\n';
            _mm512_mask_storeu_epi8(out + 3, FirstBits(kChars) & ~FirstBits(lineChars), escaped);
            out += kChars + 3;
            position = kChars - lineChars;
            in += kStepItems;
            continue;
        }
        // With spaces and tabs literal: the kept positions, and where the
        // items start in the output.
        const uint64_t plainKept = kItemStarts | DigitPositions(always);
        const uint64_t plainStarts = _pext_u64(kItemStarts, plainKept);
        const uint64_t whitespaceDigits = DigitPositions(whitespace);
        const uint64_t dots = dotStuffing ? Is(bytes, '.') & FirstBits(kStepItems) : 0;

        // Spaces and tabs starting at or past the whitespace limit are
        // escaped; the items before them keep their places either way. Most
        // steps have none there, and then nothing below waits on the line
        // position to know the step's characters.
        uint64_t kept = plainKept;
        uint64_t starts = plainStarts;
        if (whitespace != 0) {
            const int lastWhitespace = 63 - __builtin_clzll(whitespace);
            const int lastWhitespaceAt = Popcount(plainKept & FirstBits(3 * lastWhitespace));
            if (position + lastWhitespaceAt >= kWhitespaceLimit) {
                const int firstEscaped =
                    position >= kWhitespaceLimit
                        ? 0
                        : Popcount(_bzhi_u64(plainStarts,
                                             static_cast<unsigned>(kWhitespaceLimit - position)));
                kept |= whitespaceDigits & ~FirstBits(3 * firstEscaped);
                starts = _pext_u64(kItemStarts, kept);
            }
        }

        const int chars = Popcount(kept);
        if (position + chars < kBreakAt) {
            // An item that keeps its high digit is escaped: "=" in its first
            // place.
            out += WriteKept(_mm512_mask_mov_epi8(characters, (kept & kHighDigits) >> 1, equals),
                             kept, out);
            position += chars;
            in += kStepItems;
            continue;
        }

        // The line ends with the last item starting before its 73rd
        // character. The items after it start the next line, where no space
        // or tab of this step reaches the limit.
        const int lineItems =
            Popcount(_bzhi_u64(starts, static_cast<unsigned>(kBreakAt - position)));
        const uint64_t lineEnd = FirstBits(3 * lineItems);
        const uint64_t finalKept = (kept & lineEnd) | (plainKept & ~lineEnd);
        const __m512i escaped =
            _mm512_mask_mov_epi8(characters, (finalKept & kHighDigits) >> 1, equals);
        out += WriteKept(escaped, finalKept & lineEnd, out);
        out[0] = '=';
        out[1] = '\r';
        out[2] = '\n';
        out += 3;
        position = 0;
        if (lineItems == kStepItems || ((dots >> lineItems) & 1)) {
            // The step ended exactly with the line, or a dot to double starts
            // the next: the top of the loop goes on from there.
            in += lineItems;
            continue;
        }
        position = WriteKept(escaped, finalKept & ~lineEnd, out);
        out += position;
        in += kStepItems;
    }
    *input = in;
    *destination = out;
    *linePosition = position;
}

// Values of hex digits, either case (anything for other bytes), and which
// bytes are hex digits.
inline __m512i HexValues(__m512i chars, uint64_t* isHex) {
    const __m512i digit = _mm512_sub_epi8(chars, _mm512_set1_epi8('0'));
    const __m512i letter =
        _mm512_sub_epi8(_mm512_or_si512(chars, _mm512_set1_epi8(0x20)), _mm512_set1_epi8('a'));
    const uint64_t isDigit = Below(digit, 10);
    *isHex = isDigit | Below(letter, 6);
    return _mm512_mask_blend_epi8(isDigit, _mm512_add_epi8(letter, _mm512_set1_epi8(10)), digit);
}

// The blocks of DecodeRun in vector_loops.h, with the escapes and soft breaks
// found by comparing the bytes one and two on (loaded again, unaligned)
// instead of by shifting bit masks, and decoded bytes packed by byte
// compression and written with an exact byte-masked store.
void DecodeRunAvx512Vbmi2(const unsigned char** input, const unsigned char* inputEnd,
                          unsigned char** destination, bool* lineStart, bool dotStuffing) {
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    uint64_t taken = 0;
    uint64_t startsLine = *lineStart ? 1 : 0;
    const __m512i nibble = _mm512_set1_epi8(0x0F);

    while (inputEnd - in >= kBlock + kDecodeScratch) {
        Prefetch(in);
        __m512i bytes = Load64(in);
        const uint64_t equals = Is(bytes, '=');
        const uint64_t lineEnds = Is(bytes, '\r') | Is(bytes, '\n');
        uint64_t drop = lineEnds | taken;
        if (dotStuffing) drop |= Is(bytes, '.') & ((lineEnds << 1) | startsLine);

        uint64_t escapes = 0;
        uint64_t nextTaken = 0;
        if (equals != 0) {
            const __m512i next = Load64(in + 1);
            const __m512i afterNext = Load64(in + 2);
            uint64_t hexNext;
            uint64_t hexAfterNext;
            const __m512i high = _mm512_and_si512(HexValues(next, &hexNext), nibble);
            const __m512i low = _mm512_and_si512(HexValues(afterNext, &hexAfterNext), nibble);
            escapes = equals & hexNext & hexAfterNext;
            const uint64_t softBreaks = equals & Is(next, '\r') & Is(afterNext, '\n');
            if ((escapes | softBreaks) != equals) break;
            bytes = _mm512_mask_blend_epi8(escapes, bytes,
                                           _mm512_or_si512(_mm512_slli_epi16(high, 4), low));
            drop |= (escapes << 1) | (escapes << 2) | softBreaks;
            // An escape at 62 takes the next block's first byte, one at 63 its
            // first two.
            nextTaken = ((escapes >> 62) & 1) | (((escapes >> 63) & 1) * 3);
        }

        if (drop == 0) {
            // An escape at 63 alone drops nothing here: its value is in `bytes`.
            // Two 32-byte stores, as in Avx512Bw::CopyBlock (the zero-masking
            // extracts with every lane selected are the plain ones; see kAllBytes).
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                _mm512_maskz_extracti64x4_epi64(0xFF, bytes, 0));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                                _mm512_maskz_extracti64x4_epi64(0xFF, bytes, 1));
            out += kBlock;
        } else {
            out += WriteKept(bytes, ~drop, out);
        }
        in += kBlock;
        taken = nextTaken;
        startsLine = lineEnds >> 63;
    }
    // Stop at an item boundary, past what the last escape took.
    in += Popcount(taken);
    *input = in;
    *destination = out;
    *lineStart = taken == 0 && startsLine != 0;
}

}  // namespace

const QpKernels kQpAvx512Vbmi2Kernels = {"avx512vbmi2", EncodeRunAvx512Vbmi2, DecodeRunAvx512Vbmi2};

}  // namespace quillet

#endif
