#include "codec/base64_stream.h"

#include "codec/base64/alphabet.h"
#include "codec/base64/kernels.h"
#include "codec/base64/line_layout.h"

namespace quillet {
namespace {

using namespace base64_alphabet;
using namespace base64_lines;

// Starts a new line first when the current one is full.
inline unsigned char* PutGroup(Base64StreamEncoder& encoder, const unsigned char* in,
                               unsigned char* out) {
    if (encoder.lineLength == kLineChars) {
        *out++ = '\r';
        *out++ = '\n';
        encoder.lineLength = 0;
    }
    EncodeGroup(in, out);
    encoder.lineLength += 4;
    return out + 4;
}

}  // namespace

size_t Base64EncodeUpdateWith(const Base64Kernels& kernels, Base64StreamEncoder& encoder,
                              const unsigned char* input, size_t n, unsigned char* destination) {
    const unsigned char* in = input;
    const unsigned char* const end = input + n;
    unsigned char* out = destination;

    if (encoder.carryLength > 0) {
        unsigned char group[3] = {encoder.carry[0], encoder.carry[1], 0};
        int32_t length = encoder.carryLength;
        while (length < 3 && in != end) group[length++] = *in++;
        if (length < 3) {
            encoder.carry[0] = group[0];
            encoder.carry[1] = group[1];
            encoder.carryLength = length;
            return 0;
        }
        out = PutGroup(encoder, group, out);
        encoder.carryLength = 0;
    }

    while (end - in >= 3) {
        if (encoder.lineLength == kLineChars) {
            *out++ = '\r';
            *out++ = '\n';
            encoder.lineLength = 0;
        }
        // Whole lines that more input follows, so their line break is due.
        if (encoder.lineLength == 0 && kernels.encodeLines &&
            static_cast<size_t>(end - in) > kLineBytes) {
            const size_t lines = (static_cast<size_t>(end - in) - 1) / kLineBytes;
            kernels.encodeLines(in, lines, end, out);
            in += lines * kLineBytes;
            out += lines * (kLineChars + 2);
        }
        for (; encoder.lineLength < kLineChars && end - in >= 3; in += 3) {
            out = PutGroup(encoder, in, out);
        }
    }

    encoder.carryLength = static_cast<int32_t>(end - in);  // 0 to 2
    if (encoder.carryLength > 0) encoder.carry[0] = in[0];
    if (encoder.carryLength > 1) encoder.carry[1] = in[1];
    return static_cast<size_t>(out - destination);
}

size_t Base64StreamEncoder::Update(const unsigned char* input, size_t n,
                                   unsigned char* destination) {
    return Base64EncodeUpdateWith(BestBase64Kernels(), *this, input, n, destination);
}

size_t Base64StreamEncoder::Finish(unsigned char* destination) {
    unsigned char* out = destination;
    if (carryLength > 0) {
        const unsigned char group[3] = {carry[0], carryLength == 2 ? carry[1] : uint8_t{0}, 0};
        out = PutGroup(*this, group, out);
        out[-1] = kPad;
        if (carryLength == 1) out[-2] = kPad;
    }
    *this = Base64StreamEncoder();
    return static_cast<size_t>(out - destination);
}

bool Base64DecodeUpdateWith(const Base64Kernels& kernels, Base64StreamDecoder& decoder,
                            const unsigned char* input, size_t n, unsigned char* destination,
                            unsigned char* destinationEnd, size_t* outLength) {
    *outLength = 0;
    if (decoder.failed) return false;

    const unsigned char* in = input;
    // After an "=" nothing more is examined.
    const unsigned char* const end = decoder.ended ? input : input + n;
    unsigned char* out = destination;
    // Bits of an incomplete group, already in place in the byte at `out`.
    uint32_t pending = decoder.pending;
    uint32_t phase = decoder.phase;

    while (in != end) {
        if (phase == 0) {
            if (kernels.decodeRun) kernels.decodeRun(&in, end, &out, destinationEnd);
            // Groups of four alphabet characters decode without branching per
            // byte; anything else drops to the character-by-character path.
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

        const uint32_t v = kDecode[*in++];
        if (v & kNotValue) {
            if (v == kSkip) continue;
            if (v == kEnd) {
                decoder.ended = true;
            } else {
                decoder.failed = true;
                decoder.fault = DecodeFault{};
                decoder.fault.offset = decoder.consumed + static_cast<uint64_t>(in - 1 - input);
                decoder.fault.bytes[0] = in[-1];
                decoder.fault.length = 1;
            }
            break;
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
    decoder.pending = pending;
    decoder.phase = phase;
    decoder.consumed += n;
    *outLength = static_cast<size_t>(out - destination);
    return !decoder.failed;
}

bool Base64StreamDecoder::Update(const unsigned char* input, size_t n, unsigned char* destination,
                                 size_t* outLength) {
    return Base64DecodeUpdateWith(BestBase64Kernels(), *this, input, n, destination,
                                  destination + UpdateBound(n), outLength);
}

}  // namespace quillet
