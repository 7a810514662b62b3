// Quoted-printable kernels for AVX2: encoding steps of 16 bytes classified 32
// at a time, and decoding blocks of 64 bytes as two vectors of 32, packed 8
// bytes at a time by the SSSE3 shuffles.
#include "codec/quoted_printable/kernels.h"

#ifdef QUILLET_X86_KERNELS

#include <immintrin.h>

#include "codec/quoted_printable/sse_encode_loop.h"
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

// Half a block after HalfEscapes: the bytes with the value of each escape in
// place of its "=", and bit masks of the escapes and soft breaks.
struct EscapedHalf {
    __m256i bytes;
    uint32_t escapes;
    uint32_t softBreaks;
};

inline __m256i Pinned(__m256i value) {
    // GCC builds each byte constant anew inside a loop from an immediate,
    // three instructions; hidden from it, a value stays in a register (or is
    // read from the stack).
    asm("" : "+x"(value));
    return value;
}

inline __m256i Nibbles(char c0, char c1, char c2, char c3, char c4, char c5, char c6, char c7,
                       char c8, char c9, char c10, char c11, char c12, char c13, char c14,
                       char c15) {
    return Pinned(_mm256_broadcastsi128_si256(
        _mm_setr_epi8(c0, c1, c2, c3, c4, c5, c6, c7, c8, c9, c10, c11, c12, c13, c14, c15)));
}

// The decoding loop's constants. Hex digits are told by their two nibbles:
// the high one gives bit 1 for "0"-"9" (3) and bit 2 for letters (4, 6), the
// low one the bits of the rows it may stand in ("0"-"9" and "A"-"F" or
// "a"-"f"); a digit's value is its low nibble, 9 more for a letter.
struct DecodeConstants {
    __m256i equals = Pinned(_mm256_set1_epi8('='));
    __m256i cr = Pinned(_mm256_set1_epi8('\r'));
    __m256i lf = Pinned(_mm256_set1_epi8('\n'));
    __m256i dot = Pinned(_mm256_set1_epi8('.'));
    __m256i nibble = Pinned(_mm256_set1_epi8(0x0F));
    __m256i highRows = Nibbles(0, 0, 0, 1, 2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    __m256i lowRows = Nibbles(1, 3, 3, 3, 3, 3, 3, 1, 1, 1, 0, 0, 0, 0, 0, 0);
    __m256i letterValues = Nibbles(0, 0, 0, 0, 9, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0);
};

// Values of hex digits, either case (up to 24 for other bytes), and which
// bytes are not hex digits.
inline __m256i HexValues32(__m256i chars, const DecodeConstants& k, __m256i* notHex) {
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(chars, 4), k.nibble);
    const __m256i low = _mm256_and_si256(chars, k.nibble);
    const __m256i rows = _mm256_and_si256(_mm256_shuffle_epi8(k.highRows, high),
                                          _mm256_shuffle_epi8(k.lowRows, low));
    *notHex = _mm256_cmpeq_epi8(rows, _mm256_setzero_si256());
    return _mm256_add_epi8(low, _mm256_shuffle_epi8(k.letterValues, high));
}

// The 32 bytes at `at`, whose "=" signs `equals` marks: an escape is "=" and
// two hex digits, a soft break "=" CR LF. Reads up to at[33].
inline EscapedHalf HalfEscapes(const unsigned char* at, __m256i bytes, __m256i equals,
                               const DecodeConstants& k) {
    const __m256i next = Load32(at + 1);
    const __m256i afterNext = Load32(at + 2);
    __m256i notHexNext;
    __m256i notHexAfterNext;
    const __m256i high = HexValues32(next, k, &notHexNext);
    const __m256i low = HexValues32(afterNext, k, &notHexAfterNext);
    const __m256i escapes =
        _mm256_andnot_si256(_mm256_or_si256(notHexNext, notHexAfterNext), equals);
    const __m256i softBreaks = _mm256_and_si256(
        equals,
        _mm256_and_si256(_mm256_cmpeq_epi8(next, k.cr), _mm256_cmpeq_epi8(afterNext, k.lf)));
    // Masked first: a 16-bit shift would carry a non-digit's value into the
    // next byte.
    const __m256i values =
        _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(high, k.nibble), 4), low);
    return {_mm256_blendv_epi8(bytes, values, escapes),
            static_cast<uint32_t>(_mm256_movemask_epi8(escapes)),
            static_cast<uint32_t>(_mm256_movemask_epi8(softBreaks))};
}

inline uint32_t Mask(__m256i bytes) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(bytes));
}

struct OctetTable {
    // Per 8-bit escape mask of 8 items: for each of the up to 24 characters,
    // where it comes from in [8 bytes, 8 "="] and in [8 high and low digit
    // pairs], 0x80 in the one that does not give it. Byte shuffles act within
    // each 16-byte lane, and both lanes hold the same 16-byte sources, so the
    // indices serve characters 16 to 23 as well.
    alignas(32) unsigned char fromBytes[256][32];
    alignas(32) unsigned char fromDigits[256][32];
};

constexpr OctetTable MakeOctetTable() {
    OctetTable table{};
    for (int mask = 0; mask < 256; ++mask) {
        for (int q = 0; q < 32; ++q) {
            table.fromBytes[mask][q] = 0x80;
            table.fromDigits[mask][q] = 0x80;
        }
        int q = 0;
        for (int item = 0; item < 8; ++item) {
            if (mask & (1 << item)) {
                table.fromBytes[mask][q++] = 8;
                table.fromDigits[mask][q++] = static_cast<unsigned char>(2 * item);
                table.fromDigits[mask][q++] = static_cast<unsigned char>(2 * item + 1);
            } else {
                table.fromBytes[mask][q++] = static_cast<unsigned char>(item);
            }
        }
    }
    return table;
}

constexpr OctetTable kOctets = MakeOctetTable();

// 8 items, `escape` marking the escaped ones, from the 16-byte sources in both
// lanes of `bytes` ([8 bytes, 8 "="]) and `digits` (high and low digit
// pairs): 8 + 2 * popcount(escape) characters and scratch to 32 bytes.
inline unsigned char* ExpandOctet(__m256i bytes, __m256i digits, uint32_t escape,
                                  unsigned char* out) {
    const __m256i fromBytes =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kOctets.fromBytes[escape]));
    const __m256i fromDigits =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(kOctets.fromDigits[escape]));
    Store32(out, _mm256_or_si256(_mm256_shuffle_epi8(bytes, fromBytes),
                                 _mm256_shuffle_epi8(digits, fromDigits)));
    return out + 8 + 2 * __builtin_popcount(escape);
}

// 16 bytes, some of them escaped: two octets of items, each expanded by one
// pair of shuffles. Writes kStepReach bytes from `out` at most: 24
// characters, then 32 bytes from the second octet's start.
inline void ExpandMixed16(__m128i bytes, uint32_t escape, unsigned char* out) {
    static_assert(24 + 32 <= kStepReach);
    __m128i high;
    __m128i low;
    HexDigits(bytes, &high, &low);
    const __m128i equals = _mm_set1_epi8('=');
    const __m256i firstBytes = _mm256_broadcastsi128_si256(_mm_unpacklo_epi64(bytes, equals));
    const __m256i secondBytes = _mm256_broadcastsi128_si256(_mm_unpackhi_epi64(bytes, equals));
    const __m256i firstDigits = _mm256_broadcastsi128_si256(_mm_unpacklo_epi8(high, low));
    const __m256i secondDigits = _mm256_broadcastsi128_si256(_mm_unpackhi_epi8(high, low));
    out = ExpandOctet(firstBytes, firstDigits, escape & 0xFF, out);
    ExpandOctet(secondBytes, secondDigits, escape >> 8, out);
}

// The classifying compares' constants, kept in registers (see Pinned).
struct ClassifyConstants {
    __m256i space = Pinned(_mm256_set1_epi8(' '));
    __m256i tab = Pinned(_mm256_set1_epi8('\t'));
    __m256i equals = Pinned(_mm256_set1_epi8('='));
    __m256i aboveSpace = Pinned(_mm256_set1_epi8(0x20));
    __m256i belowDelete = Pinned(_mm256_set1_epi8(0x7F));
};

// Bytes always escaped, and spaces and tabs, as 32-bit masks.
inline void ClassifyForEncoding32(__m256i bytes, const ClassifyConstants& k, uint32_t* escape,
                                  uint32_t* whitespace) {
    // 0x21 to 0x7E, compared as signed bytes, without "=".
    const __m256i visible = _mm256_and_si256(_mm256_cmpgt_epi8(bytes, k.aboveSpace),
                                             _mm256_cmpgt_epi8(k.belowDelete, bytes));
    const __m256i literal = _mm256_andnot_si256(_mm256_cmpeq_epi8(bytes, k.equals), visible);
    const __m256i blank =
        _mm256_or_si256(_mm256_cmpeq_epi8(bytes, k.space), _mm256_cmpeq_epi8(bytes, k.tab));
    *whitespace = Mask(blank);
    *escape = ~(Mask(literal) | *whitespace);
}

// Steps of 16 bytes in pairs, classified 32 bytes at a time; a pair whose
// first step ends a line starts again after it.
void EncodeRunAvx2(const unsigned char** input, const unsigned char* inputEnd,
                   unsigned char** destination, int32_t* linePosition, bool dotStuffing) {
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    int32_t position = *linePosition;
    const ClassifyConstants constants;

    while (inputEnd - in >= kStepMinimum) {
        if (position == 0 && dotStuffing && *in == '.') {
            out[0] = '.';
            out[1] = '.';
            out += 2;
            position = 2;
            ++in;
            continue;
        }
        const __m256i bytes = Load32(in);
        uint32_t escape;
        uint32_t whitespace;
        ClassifyForEncoding32(bytes, constants, &escape, &whitespace);
        const int items = EncodeStep16(_mm256_castsi256_si128(bytes), escape & 0xFFFF,
                                       whitespace & 0xFFFF, &out, &position, ExpandMixed16);
        in += items;
        // A line that ended with the first step leaves a dot to double, maybe.
        if (items < kStepItems || position == 0) continue;
        in += EncodeStep16(_mm256_extracti128_si256(bytes, 1), escape >> 16, whitespace >> 16, &out,
                           &position, ExpandMixed16);
    }
    *input = in;
    *destination = out;
    *linePosition = position;
}

// The blocks of DecodeRun in vector_loops.h, with the escapes and soft breaks
// found by comparing the bytes one and two on (loaded again, unaligned)
// instead of by shifting bit masks, and each escape's value put in place of
// its "=" by the same steps. Decoded bytes go straight to the output, packed 8
// at a time by a shuffle; the last store leaves up to kDecodeScratch bytes of
// scratch.
void DecodeRunAvx2(const unsigned char** input, const unsigned char* inputEnd,
                   unsigned char** destination, bool* lineStart, bool dotStuffing) {
    const unsigned char* in = *input;
    unsigned char* out = *destination;
    uint64_t taken = 0;
    uint64_t startsLine = *lineStart ? 1 : 0;
    const DecodeConstants k;
    const auto is = [](__m256i bytes, __m256i c) { return _mm256_cmpeq_epi8(bytes, c); };

    while (inputEnd - in >= kBlock + kDecodeScratch) {
        Prefetch(in);
        __m256i low = Load32(in);
        __m256i high = Load32(in + 32);
        const __m256i lowEquals = is(low, k.equals);
        const __m256i highEquals = is(high, k.equals);
        const uint64_t equals = Mask(lowEquals) | uint64_t{Mask(highEquals)} << 32;
        const uint64_t lineEnds = Mask(_mm256_or_si256(is(low, k.cr), is(low, k.lf))) |
                                  uint64_t{Mask(_mm256_or_si256(is(high, k.cr), is(high, k.lf)))}
                                      << 32;
        uint64_t drop = lineEnds | taken;
        if (dotStuffing) {
            const uint64_t dots = Mask(is(low, k.dot)) | uint64_t{Mask(is(high, k.dot))} << 32;
            drop |= dots & ((lineEnds << 1) | startsLine);
        }
        uint64_t escapes = 0;
        uint64_t nextTaken = 0;
        if (equals != 0) {
            const EscapedHalf lowHalf = HalfEscapes(in, low, lowEquals, k);
            const EscapedHalf highHalf = HalfEscapes(in + 32, high, highEquals, k);
            escapes = lowHalf.escapes | uint64_t{highHalf.escapes} << 32;
            const uint64_t softBreaks = lowHalf.softBreaks | uint64_t{highHalf.softBreaks} << 32;
            if ((escapes | softBreaks) != equals) break;
            low = lowHalf.bytes;
            high = highHalf.bytes;
            drop |= (escapes << 1) | (escapes << 2) | softBreaks;
            // An escape at 62 takes the next block's first byte, one at 63 its
            // first two.
            nextTaken = ((escapes >> 62) & 1) | (((escapes >> 63) & 1) * 3);
        }

        if (drop == 0) {
            // An escape at 63 alone drops nothing here: its value is in `high`.
            Store32(out, low);
            Store32(out + 32, high);
            out += kBlock;
        } else {
            const uint64_t keep = ~drop;
            out = Compact16(_mm256_castsi256_si128(low), keep & 0xFFFF, out);
            out = Compact16(_mm256_extracti128_si256(low, 1), (keep >> 16) & 0xFFFF, out);
            out = Compact16(_mm256_castsi256_si128(high), (keep >> 32) & 0xFFFF, out);
            out = Compact16(_mm256_extracti128_si256(high, 1), keep >> 48, out);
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

const QpKernels kQpAvx2Kernels = {"avx2", EncodeRunAvx2, DecodeRunAvx2};

}  // namespace quillet

#endif
