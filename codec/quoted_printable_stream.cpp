#include "codec/quoted_printable_stream.h"

#include <cstring>

#include "codec/quoted_printable.h"
#include "codec/quoted_printable/kernels.h"
#include "codec/quoted_printable/portable_loops.h"

namespace quillet {
namespace {

// When a decode kernel stops before a stretch it leaves alone, the portable
// loop takes this many bytes (whole items) before the kernel tries again.
constexpr ptrdiff_t kPortableStretch = 64;

// `sequence` points at the "=" of a malformed sequence, with `available`
// bytes of it at hand; the one after "=" decides, or with CR the one after that.
void RecordMalformed(QpStreamDecoder& decoder, uint64_t offset, const unsigned char* sequence,
                     size_t available) {
    decoder.failed = true;
    decoder.fault = DecodeFault{};
    decoder.fault.offset = offset;
    const size_t length = sequence[1] == '\r' && available >= 3 ? 3 : 2;
    std::memcpy(decoder.fault.bytes, sequence, length);
    decoder.fault.length = static_cast<uint32_t>(length);
}

}  // namespace

size_t QpEncodeUpdateWith(const QpKernels& kernels, QpStreamEncoder& encoder,
                          const unsigned char* input, size_t n, unsigned char* destination) {
    if (n == 0) return 0;
    const bool dotStuffing = (encoder.options & QP_DOT_STUFFING) != 0;
    const unsigned char* in = input;
    const unsigned char* const end = input + n;
    unsigned char* out = destination;
    if (kernels.encodeRun != nullptr)
        kernels.encodeRun(&in, end, &out, &encoder.linePosition, dotStuffing);
    out += QpEncodePortableRun(in, static_cast<size_t>(end - in), out, &encoder.linePosition,
                               dotStuffing);
    return static_cast<size_t>(out - destination);
}

size_t QpStreamEncoder::Update(const unsigned char* input, size_t n, unsigned char* destination) {
    return QpEncodeUpdateWith(BestQpKernels(), *this, input, n, destination);
}

size_t QpStreamEncoder::Finish(unsigned char* destination) {
    linePosition = 0;
    if ((options & QP_TRAILING_SOFT_BREAK) == 0) return 0;
    destination[0] = '=';
    destination[1] = '\r';
    destination[2] = '\n';
    return 3;
}

bool QpDecodeUpdateWith(const QpKernels& kernels, QpStreamDecoder& decoder,
                        const unsigned char* input, size_t n, unsigned char* destination,
                        size_t* outLength) {
    *outLength = 0;
    if (decoder.failed) return false;
    if (n == 0) return true;
    const uint64_t pieceOffset = decoder.consumed;
    decoder.consumed += n;
    const bool dotStuffing = (decoder.options & QP_DOT_STUFFING) != 0;
    const unsigned char* in = input;
    const unsigned char* const end = input + n;
    unsigned char* out = destination;

    if (decoder.pendingLength > 0) {
        // The cut sequence joined with what this piece adds to it: three bytes
        // hold any "=" sequence (and the LF after "=" CR).
        const size_t held = static_cast<size_t>(decoder.pendingLength);
        const size_t taken = n < 3 - held ? n : 3 - held;
        unsigned char joined[3];
        std::memcpy(joined, decoder.pending, held);
        std::memcpy(joined + held, input, taken);
        const unsigned char* item = joined;
        const QpDecodeStop stop = QpDecodePortableRun(&item, joined + held + taken, &out,
                                                      &decoder.lineStart, dotStuffing);
        if (stop == QpDecodeStop::kMalformed) {
            // The cut sequence's "=" is the first pending byte.
            RecordMalformed(decoder, pieceOffset - held, joined, held + taken);
            return false;
        }
        if (stop == QpDecodeStop::kIncomplete) {
            // Only a piece too short to complete the sequence gets here, and
            // then it all joins the pending bytes.
            std::memcpy(decoder.pending + held, input, taken);
            decoder.pendingLength += static_cast<int32_t>(taken);
            return true;
        }
        decoder.pendingLength = 0;
        in += taken;
    }

    for (;;) {
        if (kernels.decodeRun != nullptr)
            kernels.decodeRun(&in, end, &out, &decoder.lineStart, dotStuffing);
        const unsigned char* stretchEnd =
            kernels.decodeRun != nullptr && end - in > kPortableStretch ? in + kPortableStretch
                                                                        : end;
        const QpDecodeStop stop =
            QpDecodePortableRun(&in, stretchEnd, &out, &decoder.lineStart, dotStuffing);
        if (stop == QpDecodeStop::kMalformed) {
            RecordMalformed(decoder, pieceOffset + static_cast<uint64_t>(in - input), in,
                            static_cast<size_t>(end - in));
            *outLength = static_cast<size_t>(out - destination);
            return false;
        }
        if (stretchEnd == end) {
            if (stop == QpDecodeStop::kIncomplete) {
                decoder.pendingLength = static_cast<int32_t>(end - in);
                std::memcpy(decoder.pending, in, static_cast<size_t>(end - in));
            }
            break;
        }
    }
    *outLength = static_cast<size_t>(out - destination);
    return true;
}

bool QpStreamDecoder::Update(const unsigned char* input, size_t n, unsigned char* destination,
                             size_t* outLength) {
    return QpDecodeUpdateWith(BestQpKernels(), *this, input, n, destination, outLength);
}

bool QpStreamDecoder::Finish() {
    const bool complete = !failed && pendingLength == 0;
    if (!failed && pendingLength > 0) {
        fault = DecodeFault{};
        fault.offset = consumed - static_cast<uint64_t>(pendingLength);
        std::memcpy(fault.bytes, pending, static_cast<size_t>(pendingLength));
        fault.length = static_cast<uint32_t>(pendingLength);
        fault.atEnd = true;
    }
    consumed = 0;
    lineStart = true;
    pendingLength = 0;
    failed = false;
    return complete;
}

}  // namespace quillet
