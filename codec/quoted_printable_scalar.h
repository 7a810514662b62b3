#pragma once

#include <cstdint>

namespace quillet {

// The portable loops behind QpEncode and QpDecode, kept callable on their own so
// that faster paths can be checked against them byte for byte. They trust their
// arguments: non-null pointers, 0 <= n, QpEncodedSize(n) >= 0 for the encoder,
// and destinations of the sizes QpEncode and QpDecode require.

// Returns the number of characters written.
int32_t QpEncodeScalar(const unsigned char* input, int32_t n, unsigned char* destination,
                       int32_t options);

// Returns the number of bytes decoded (a NUL follows them), or -1 on a malformed
// "=" sequence.
int32_t QpDecodeScalar(const unsigned char* input, int32_t n, unsigned char* destination,
                       int32_t options);

}  // namespace quillet
