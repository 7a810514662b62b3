#include "codec/quoted_printable.h"

#include <cstddef>
#include <cstdint>
#include <limits>

#include "codec/quoted_printable_stream.h"

namespace quillet {

int32_t QpEncodedSize(int32_t n) {
    if (n < 0) return -1;
    const int64_t escaped = 3 * static_cast<int64_t>(n);
    const int64_t size = escaped + 3 * ((escaped - 1) / 73 + 1);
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
    const int32_t size = QpEncodedSize(n);
    if (size < 0) return nullptr;
    ByteBuffer* block = AllocateByteBuffer(static_cast<int64_t>(size) + 1);
    int32_t length = 0;
    // A null block fails the encoder's own check.
    if (!QpEncode(input, n, block, &length, 0)) {
        FreeByteBuffer(block);
        return nullptr;
    }
    block[length] = 0;
    if (outLength != nullptr) *outLength = length;
    return block;
}

ByteBuffer* QpDecodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength) {
    const int32_t size = QpDecodedSize(n);
    if (size < 0 || size == std::numeric_limits<int32_t>::max()) return nullptr;
    ByteBuffer* block = AllocateByteBuffer(static_cast<int64_t>(size) + 1);
    int32_t length = 0;
    if (!QpDecode(input, n, block, &length, 0)) {
        FreeByteBuffer(block);
        return nullptr;
    }
    block[length] = 0;
    if (outLength != nullptr) *outLength = length;
    return block;
}

}  // namespace quillet
