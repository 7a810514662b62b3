// Every quoted-printable path this processor runs against the reference, on
// arbitrary bytes as data and as quoted-printable text, whole and in pieces.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "codec/quoted_printable.h"
#include "codec/quoted_printable/kernels.h"
#include "codec/quoted_printable/portable_loops.h"
#include "codec/quoted_printable_stream.h"
#include "codec/reference/quoted_printable_reference.h"

using namespace quillet;

namespace {

constexpr unsigned char kUnwritten = 0xA5;

void Require(bool condition) {
    if (!condition) std::abort();
}

// Piece lengths from a small generator seeded by the input, so that a crash
// reproduces; mostly short pieces, now and then a long one.
struct Splitter {
    uint32_t state;

    size_t Next(size_t left) {
        state = state * 1664525u + 1013904223u;
        const uint32_t r = state >> 8;
        const size_t length = (r & 7) == 0 ? r % 2048 : r % 9;
        return length < left ? length : left;
    }
};

std::unique_ptr<unsigned char[]> Filled(size_t size) {
    auto block = std::make_unique<unsigned char[]>(size == 0 ? 1 : size);
    std::memset(block.get(), kUnwritten, size == 0 ? 1 : size);
    return block;
}

bool Untouched(const unsigned char* from, const unsigned char* to) {
    for (; from < to; ++from)
        if (*from != kUnwritten) return false;
    return true;
}

// Encodes in pieces into one destination of exactly the one-shot size; each
// piece may use no more than its own bound.
std::vector<unsigned char> EncodeInPieces(const QpKernels& kernels, const unsigned char* input,
                                          size_t n, int32_t options, Splitter splitter,
                                          bool whole) {
    const size_t size = static_cast<size_t>(QpEncodedSize(static_cast<int32_t>(n)));
    auto out = Filled(size);
    QpStreamEncoder encoder;
    encoder.options = options;
    size_t length = 0;
    size_t at = 0;
    do {
        const size_t piece = whole ? n : splitter.Next(n - at);
        const size_t produced =
            QpEncodeUpdateWith(kernels, encoder, input + at, piece, out.get() + length);
        Require(produced <= QpStreamEncoder::UpdateBound(piece));
        length += produced;
        Require(length <= size && Untouched(out.get() + length, out.get() + size));
        at += piece;
    } while (at < n);
    length += encoder.Finish(out.get() + length);
    Require(length <= size && encoder.linePosition == 0);
    return std::vector<unsigned char>(out.get(), out.get() + length);
}

// The bytes decoded in pieces into one destination of n + 1 bytes, with the
// NUL the one-shot writes on success, and whether it succeeded. Each piece may
// write scratch past its output within its bound, never past it.
std::vector<unsigned char> DecodeInPieces(const QpKernels& kernels, const unsigned char* input,
                                          size_t n, int32_t options, Splitter splitter, bool whole,
                                          bool* ok, DecodeFault* fault = nullptr) {
    auto out = Filled(n + 1);
    QpStreamDecoder decoder;
    decoder.options = options;
    size_t length = 0;
    size_t reach = 0;
    *ok = true;
    for (size_t at = 0; at < n && *ok;) {
        const size_t piece = whole ? n : splitter.Next(n - at);
        size_t produced = 0;
        *ok =
            QpDecodeUpdateWith(kernels, decoder, input + at, piece, out.get() + length, &produced);
        Require(produced <= piece);
        if (length + QpStreamDecoder::UpdateBound(piece) > reach)
            reach = length + QpStreamDecoder::UpdateBound(piece);
        length += produced;
        Require(Untouched(out.get() + reach, out.get() + n + 1));
        at += piece;
    }
    if (*ok) *ok = decoder.Finish();
    if (*ok) out[length++] = 0;
    if (fault != nullptr) *fault = decoder.fault;
    return std::vector<unsigned char>(out.get(), out.get() + length);
}

// The reference decoder's output: the bytes and the NUL on success, the bytes
// before the failing "=" otherwise. Two runs over destinations of different
// fill show where its writes end.
std::vector<unsigned char> ReferenceDecoded(const unsigned char* input, size_t n, int32_t options,
                                            bool* ok) {
    std::vector<unsigned char> zeros(n + 1, 0x00);
    std::vector<unsigned char> ones(n + 1, 0xFF);
    const int32_t n32 = static_cast<int32_t>(n);
    const int32_t length = QpDecodeReference(input, n32, zeros.data(), options);
    Require(QpDecodeReference(input, n32, ones.data(), options) == length);
    *ok = length >= 0;
    size_t written = *ok ? static_cast<size_t>(length) + 1 : 0;
    if (!*ok)
        while (written < n + 1 && zeros[written] == ones[written]) ++written;
    return std::vector<unsigned char>(zeros.begin(), zeros.begin() + written);
}

// Where the portable loop stops on the whole input is where a failed decode
// must place its fault, whatever the pieces; the fault holds the bytes from
// there.
void CheckFault(const unsigned char* input, size_t n, int32_t options, const DecodeFault& fault) {
    const unsigned char* in = input;
    auto scratch = Filled(n + 1);
    unsigned char* out = scratch.get();
    bool lineStart = true;
    const QpDecodeStop stop =
        QpDecodePortableRun(&in, input + n, &out, &lineStart, (options & QP_DOT_STUFFING) != 0);
    Require(stop != QpDecodeStop::kEnd);
    const size_t at = static_cast<size_t>(in - input);
    Require(fault.offset == at);
    Require(fault.atEnd == (stop == QpDecodeStop::kIncomplete));
    const size_t length = fault.atEnd ? n - at : (input[at + 1] == '\r' ? 3 : 2);
    Require(fault.length == length && length <= 3 && at + length <= n);
    Require(std::memcmp(fault.bytes, input + at, length) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 1 << 16) return 0;
    const int32_t options = data[0] & 3;
    const Splitter splitter = {data[0] | static_cast<uint32_t>(data[1]) << 8};
    const size_t n = size - 2;
    auto input = std::make_unique<unsigned char[]>(n == 0 ? 1 : n);
    if (n > 0) std::memcpy(input.get(), data + 2, n);

    // The reference results.
    const int32_t n32 = static_cast<int32_t>(n);
    std::vector<unsigned char> encoded(static_cast<size_t>(QpEncodedSize(n32)));
    encoded.resize(
        static_cast<size_t>(QpEncodeReference(input.get(), n32, encoded.data(), options)));
    bool decodedOk = false;
    const std::vector<unsigned char> decoded =
        ReferenceDecoded(input.get(), n, options, &decodedOk);

    const size_t textLength = encoded.size();
    auto text = std::make_unique<unsigned char[]>(textLength == 0 ? 1 : textLength);
    if (textLength > 0) std::memcpy(text.get(), encoded.data(), textLength);
    const int32_t textOptions = options & QP_DOT_STUFFING;

    for (const QpKernels& kernels : AvailableQpKernels()) {
        for (const bool whole : {true, false}) {
            Require(EncodeInPieces(kernels, input.get(), n, options, splitter, whole) == encoded);
            bool ok = false;
            DecodeFault fault;
            Require(DecodeInPieces(kernels, input.get(), n, options, splitter, whole, &ok,
                                   &fault) == decoded);
            Require(ok == decodedOk);
            if (!ok) CheckFault(input.get(), n, options, fault);
            // The encoder's own text decodes back to the input.
            const std::vector<unsigned char> back =
                DecodeInPieces(kernels, text.get(), textLength, textOptions, splitter, whole, &ok);
            Require(ok && back.size() == n + 1 && std::memcmp(back.data(), input.get(), n) == 0 &&
                    back[n] == 0);
        }
    }
    return 0;
}
