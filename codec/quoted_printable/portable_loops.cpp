#include "codec/quoted_printable/portable_loops.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "codec/quoted_printable.h"
#include "codec/quoted_printable/format.h"

namespace quillet {
namespace {

constexpr unsigned char kCR = 0x0D;
constexpr unsigned char kLF = 0x0A;

using namespace qp_format;

enum EncodeClass : unsigned char {
    kEncLiteral,     // visible ASCII other than "=" (a "." only matters at line start)
    kEncWhitespace,  // space or tab: literal below kWhitespaceLimit
    kEncEscape,
};

constexpr std::array<unsigned char, 256> kEncodeClass = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        if (c >= 0x21 && c <= 0x7E && c != '=')
            table[c] = kEncLiteral;
        else if (c == ' ' || c == '\t')
            table[c] = kEncWhitespace;
        else
            table[c] = kEncEscape;
    }
    return table;
}();

enum DecodeClass : unsigned char {
    kDecLiteral,
    kDecLineEnd,  // CR or LF, dropped
    kDecEquals,
};

constexpr std::array<unsigned char, 256> kDecodeClass = [] {
    std::array<unsigned char, 256> table{};
    table[kCR] = kDecLineEnd;
    table[kLF] = kDecLineEnd;
    table['='] = kDecEquals;
    return table;
}();

constexpr unsigned char kNotHex = 0xFF;
constexpr unsigned char kOtherLetter = 0xFE;  // G-Z, g-z: an escape worth 0

// What may follow "=" as the first byte of an escape: the hex value, a letter
// outside the hex range, or neither.
constexpr std::array<unsigned char, 256> kEscapeDigit = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = kNotHex;
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = table[c + ('a' - 'A')] = kOtherLetter;
    for (int c = 0; c < 10; ++c) table['0' + c] = static_cast<unsigned char>(c);
    for (int c = 0; c < 6; ++c)
        table['A' + c] = table['a' + c] = static_cast<unsigned char>(10 + c);
    return table;
}();

inline unsigned char* WriteSoftBreak(unsigned char* out) {
    out[0] = '=';
    out[1] = kCR;
    out[2] = kLF;
    return out + 3;
}

}  // namespace

size_t QpEncodePortableRun(const unsigned char* input, size_t n, unsigned char* destination,
                           int32_t* linePosition, bool dotStuffing) {
    const unsigned char* in = input;
    const unsigned char* const end = input + n;
    unsigned char* out = destination;
    int32_t position = *linePosition;

    while (in < end) {
        if (position == 0 && *in == '.') {
            *out++ = '.';
            if (dotStuffing) *out++ = '.';
            position = dotStuffing ? 2 : 1;
            ++in;
            continue;
        }

        // A run of literals, cut where the line fills up. It cannot meet a "."
        // at line start: runs never cross a break.
        const ptrdiff_t room = kBreakAt - position;
        const ptrdiff_t whitespaceRoom =
            position < kWhitespaceLimit ? kWhitespaceLimit - position : 0;
        const unsigned char* runEnd = end - in > room ? in + room : end;
        const unsigned char* scan = in;
        while (scan < runEnd) {
            const unsigned char cls = kEncodeClass[*scan];
            if (cls == kEncLiteral || (cls == kEncWhitespace && scan - in < whitespaceRoom))
                ++scan;
            else
                break;
        }
        const ptrdiff_t runLength = scan - in;
        std::memcpy(out, in, static_cast<size_t>(runLength));
        out += runLength;
        position += static_cast<int32_t>(runLength);
        in = scan;

        // The run stopped short of the line's end on a byte that must be escaped.
        if (in < end && position < kBreakAt) {
            const unsigned char c = *in++;
            out[0] = '=';
            out[1] = static_cast<unsigned char>(kHexDigits[c >> 4]);
            out[2] = static_cast<unsigned char>(kHexDigits[c & 0x0F]);
            out += 3;
            position += 3;
        }
        if (position >= kBreakAt) {
            out = WriteSoftBreak(out);
            position = 0;
        }
    }
    *linePosition = position;
    return static_cast<size_t>(out - destination);
}

QpDecodeStop QpDecodePortableRun(const unsigned char** input, const unsigned char* inputEnd,
                                 unsigned char** destination, bool* lineStart, bool dotStuffing) {
    const unsigned char* in = *input;
    const unsigned char* const end = inputEnd;
    unsigned char* out = *destination;
    bool atLineStart = *lineStart;
    QpDecodeStop stop = QpDecodeStop::kEnd;

    while (in < end) {
        if (atLineStart) {
            atLineStart = false;
            if (dotStuffing && *in == '.') {
                ++in;
                continue;
            }
        }

        const unsigned char* scan = in;
        while (scan < end && kDecodeClass[*scan] == kDecLiteral) ++scan;
        const ptrdiff_t runLength = scan - in;
        std::memcpy(out, in, static_cast<size_t>(runLength));
        out += runLength;
        in = scan;
        if (in == end) break;

        if (kDecodeClass[*in] == kDecLineEnd) {
            ++in;
            atLineStart = true;
            continue;
        }

        // "=": an escape needs two more bytes, a soft break CR LF. What the
        // bytes present already rule out fails now; the rest may yet come.
        const ptrdiff_t left = end - in;
        if (left < 2) {
            stop = QpDecodeStop::kIncomplete;
            break;
        }
        const unsigned char high = kEscapeDigit[in[1]];
        if (high == kNotHex && in[1] != kCR) {
            stop = QpDecodeStop::kMalformed;
            break;
        }
        if (left < 3) {
            stop = QpDecodeStop::kIncomplete;
            break;
        }
        if (high != kNotHex) {
            const unsigned char low = kEscapeDigit[in[2]];
            if (high == kOtherLetter)
                *out++ = 0;
            else if (low < 16)
                *out++ = static_cast<unsigned char>((high << 4) | low);
            else
                *out++ = high;
            in += 3;
        } else if (in[2] == kLF) {
            in += 2;  // the LF is dropped as a line end next
        } else {
            stop = QpDecodeStop::kMalformed;
            break;
        }
    }
    *input = in;
    *destination = out;
    *lineStart = atLineStart;
    return stop;
}

}  // namespace quillet
