#include "codec/base64.h"

#include <limits>

#include "codec/base64/kernels.h"
#include "codec/base64/line_layout.h"
#include "codec/base64_stream.h"
#include "codec/common/allocating_wrapper.h"

namespace quillet {
namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Sizes in 64 bits, where no int32_t n can overflow them.
int64_t EncodedSize64(int32_t n) {
    if (n <= 0) return 0;
    const int64_t characters = 4 * ((int64_t{n} - 1) / 3 + 1);
    return characters + 2 * ((characters - 1) / base64_lines::kLineChars);
}

int64_t DecodedSize64(int32_t n) {
    return n <= 0 ? 0 : 3 * ((int64_t{n} + 3) / 4);
}

}  // namespace

int32_t Base64EncodedSize(int32_t n) {
    const int64_t size = EncodedSize64(n);
    return size + 1 > kInt32Max ? -1 : static_cast<int32_t>(size);
}

bool Base64Encode(const unsigned char* input, int32_t n, unsigned char* destination,
                  int32_t* outLength) {
    if (!input || n < 0 || !destination || !outLength) return false;
    if (EncodedSize64(n) > kInt32Max) return false;
    Base64StreamEncoder encoder;
    const size_t length = encoder.Update(input, static_cast<size_t>(n), destination);
    *outLength = static_cast<int32_t>(length + encoder.Finish(destination + length));
    return true;
}

int32_t Base64DecodedSize(int32_t n) {
    return static_cast<int32_t>(DecodedSize64(n));
}

bool Base64Decode(const unsigned char* input, int32_t n, unsigned char* destination,
                  int32_t* outLength) {
    if (!input || n < 0 || !destination || !outLength) return false;
    Base64StreamDecoder decoder;
    size_t length = 0;
    if (!Base64DecodeUpdateWith(BestBase64Kernels(), decoder, input, static_cast<size_t>(n),
                                destination, destination + DecodedSize64(n) + 1, &length)) {
        return false;
    }
    *outLength = static_cast<int32_t>(length);
    return true;
}

ByteBuffer* Base64EncodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength) {
    return RunIntoNewBuffer(Base64Encode, input, n, Base64EncodedSize(n), outLength);
}

ByteBuffer* Base64DecodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength) {
    return RunIntoNewBuffer(Base64Decode, input, n, Base64DecodedSize(n), outLength);
}

}  // namespace quillet
