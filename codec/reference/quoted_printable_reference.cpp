#include "codec/reference/quoted_printable_reference.h"

#include "codec/quoted_printable.h"
#include "codec/quoted_printable/format.h"

namespace quillet {
namespace {

using namespace qp_format;

bool IsLiteral(unsigned char c) {
    return c >= 0x21 && c <= 0x7E && c != '=';
}

int HexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

int32_t QpEncodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                          int32_t options) {
    const bool dotStuffing = (options & QP_DOT_STUFFING) != 0;
    unsigned char* out = destination;
    int32_t position = 0;
    for (int32_t i = 0; i < n; ++i) {
        const unsigned char c = input[i];
        if (position == 0 && c == '.') {
            *out++ = '.';
            ++position;
            if (dotStuffing) {
                *out++ = '.';
                ++position;
            }
            continue;
        }
        const bool whitespace = c == ' ' || c == '\t';
        if (IsLiteral(c) || (whitespace && position < kWhitespaceLimit)) {
            *out++ = c;
            ++position;
        } else {
            *out++ = '=';
            *out++ = static_cast<unsigned char>(kHexDigits[c >> 4]);
            *out++ = static_cast<unsigned char>(kHexDigits[c & 15]);
            position += 3;
        }
        if (position >= kBreakAt) {
            *out++ = '=';
            *out++ = '\r';
            *out++ = '\n';
            position = 0;
        }
    }
    if (options & QP_TRAILING_SOFT_BREAK) {
        *out++ = '=';
        *out++ = '\r';
        *out++ = '\n';
    }
    return static_cast<int32_t>(out - destination);
}

int32_t QpDecodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                          int32_t options) {
    const bool dotStuffing = (options & QP_DOT_STUFFING) != 0;
    unsigned char* out = destination;
    bool lineStart = true;
    int32_t i = 0;
    while (i < n) {
        const unsigned char c = input[i];
        const bool atLineStart = lineStart;
        lineStart = false;
        if (atLineStart && dotStuffing && c == '.') {
            ++i;
        } else if (c == '\r' || c == '\n') {
            lineStart = true;
            ++i;
        } else if (c != '=') {
            *out++ = c;
            ++i;
        } else {
            // The byte after "=" decides; a text that ends before the
            // sequence can be judged fails as well.
            if (n - i < 2) return -1;
            const unsigned char first = input[i + 1];
            if (!IsLetter(first) && HexValue(first) < 0 && first != '\r') return -1;
            if (n - i < 3) return -1;
            const unsigned char second = input[i + 2];
            if (first == '\r') {
                if (second != '\n') return -1;
                i += 2;  // the LF ends the line next
            } else {
                // A letter outside the hex digits is worth 0; a hex digit
                // without a second one is worth itself.
                const int high = HexValue(first);
                const int low = HexValue(second);
                if (high < 0)
                    *out++ = 0;
                else if (low < 0)
                    *out++ = static_cast<unsigned char>(high);
                else
                    *out++ = static_cast<unsigned char>(high << 4 | low);
                i += 3;
            }
        }
    }
    *out = 0;
    return static_cast<int32_t>(out - destination);
}

}  // namespace quillet
