#include "codec/quoted_printable.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "codec/common/allocating_wrapper.h"
#include "codec/quoted_printable/format.h"
#include "codec/quoted_printable_stream.h"

namespace quillet {

int32_t QpEncodedSize(int32_t n) {
    if (n < 0) return -1;
    const int64_t escaped = 3 * static_cast<int64_t>(n);
    const int64_t size = escaped + 3 * ((escaped - 1) / qp_format::kBreakAt + 1);
    // A wrapper adds one NUL to the size.
    if (size >= std::numeric_limits<int32_t>::max()) return -1;
    return static_cast<int32_t>(size);
}

bool QpEncode(const unsigned char* input, int32_t n, unsigned char* destination, int32_t* outLength,
              int32_t options) {
    if (input == nullptr || destination == nullptr || outLength == nullptr) return false;
    if (QpEncodedSize(n) < 0) return false;
    // The stream encoder writes nothing past its output, and that output fits
    // QpEncodedSize(n).
    QpStreamEncoder encoder;
    encoder.options = options;
    size_t length = encoder.Update(input, static_cast<size_t>(n), destination);
    length += encoder.Finish(destination + length);
    *outLength = static_cast<int32_t>(length);
    return true;
}

int32_t QpDecodedSize(int32_t n) {
    return n < 0 ? -1 : n;
}

bool QpDecode(const unsigned char* input, int32_t n, unsigned char* destination, int32_t* outLength,
              int32_t options) {
    if (input == nullptr || n < 0 || destination == nullptr || outLength == nullptr) return false;
    QpStreamDecoder decoder;
    decoder.options = options;
    size_t length = 0;
    if (!decoder.Update(input, static_cast<size_t>(n), destination, &length)) return false;
    if (!decoder.Finish()) return false;
    destination[length] = 0;
    *outLength = static_cast<int32_t>(length);
    return true;
}

ByteBuffer* QpEncodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength) {
    const OneShotCoder encode = [](const unsigned char* in, int32_t length, unsigned char* out,
                                   int32_t* produced) {
        return QpEncode(in, length, out, produced, 0);
    };
    return RunIntoNewBuffer(encode, input, n, QpEncodedSize(n), outLength);
}

ByteBuffer* QpDecodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength) {
    const OneShotCoder decode = [](const unsigned char* in, int32_t length, unsigned char* out,
                                   int32_t* produced) {
        return QpDecode(in, length, out, produced, 0);
    };
    return RunIntoNewBuffer(decode, input, n, QpDecodedSize(n), outLength);
}

}  // namespace quillet
