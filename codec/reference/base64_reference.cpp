#include "codec/reference/base64_reference.h"

#include <cstddef>

#include "codec/base64/alphabet.h"
#include "codec/base64/line_layout.h"

namespace quillet {
namespace {

using namespace base64_alphabet;
using namespace base64_lines;

}  // namespace

int32_t Base64EncodeReference(const unsigned char* input, int32_t n, unsigned char* destination) {
    const unsigned char* in = input;
    const unsigned char* const end = input + n;
    unsigned char* out = destination;

    // Whole lines that more input follows, so each ends in a line break.
    while (end - in > kLineBytes) {
        for (int group = 0; group < kLineGroups; ++group)
            EncodeGroup(in + 3 * group, out + 4 * group);
        in += kLineBytes;
        out += kLineChars;
        *out++ = '\r';
        *out++ = '\n';
    }
    // The last line: whole groups, then one padded group for a remainder.
    for (; end - in >= 3; in += 3, out += 4) EncodeGroup(in, out);
    if (end - in == 1) {
        out[0] = kAlphabet[in[0] >> 2];
        out[1] = kAlphabet[(in[0] & 3) << 4];
        out[2] = kPad;
        out[3] = kPad;
        out += 4;
    } else if (end - in == 2) {
        out[0] = kAlphabet[in[0] >> 2];
        out[1] = kAlphabet[(in[0] & 3) << 4 | in[1] >> 4];
        out[2] = kAlphabet[(in[1] & 15) << 2];
        out[3] = kPad;
        out += 4;
    }
    return static_cast<int32_t>(out - destination);
}

bool Base64DecodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                           int32_t* outLength) {
    const unsigned char* in = input;
    const unsigned char* const end = input + n;
    unsigned char* out = destination;
    // Bits of an incomplete group, already in place in the byte at `out`. That
    // byte is stored on every way out, so callers can rely on its contents.
    unsigned pending = 0;
    unsigned phase = 0;

    while (in != end) {
        if (phase == 0) {
            // Groups of four alphabet characters decode without branching per byte;
            // anything else drops to the character-by-character path below.
            while (end - in >= 4) {
                const uint32_t a = kDecode[in[0]], b = kDecode[in[1]], c = kDecode[in[2]],
                               d = kDecode[in[3]];
                if ((a | b | c | d) & kNotValue) break;
                const uint32_t v = a << 18 | b << 12 | c << 6 | d;
                out[0] = static_cast<unsigned char>(v >> 16);
                out[1] = static_cast<unsigned char>(v >> 8);
                out[2] = static_cast<unsigned char>(v);
                out += 3;
                in += 4;
            }
            if (in == end) break;
        }

        const unsigned v = kDecode[*in++];
        if (v & kNotValue) {
            if (v == kSkip) continue;
            *out = static_cast<unsigned char>(pending);
            if (v != kEnd) return false;
            *outLength = static_cast<int32_t>(out - destination);
            return true;
        }
        switch (phase) {
            case 0:
                pending = v << 2;
                break;
            case 1:
                *out++ = static_cast<unsigned char>(pending | v >> 4);
                pending = (v & 15) << 4;
                break;
            case 2:
                *out++ = static_cast<unsigned char>(pending | v >> 2);
                pending = (v & 3) << 6;
                break;
            default:
                *out++ = static_cast<unsigned char>(pending | v);
                pending = 0;
                break;
        }
        phase = (phase + 1) & 3;
    }
    *out = static_cast<unsigned char>(pending);
    *outLength = static_cast<int32_t>(out - destination);
    return true;
}

}  // namespace quillet
