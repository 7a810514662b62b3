#pragma once

#include <cstdint>

namespace quillet {

// Portable Base64 coders behind Base64Encode and Base64Decode, kept separate so
// that faster paths can be checked against them. They trust their arguments:
// non-null pointers, 0 <= n, and a destination of Base64EncodedSize(n) bytes
// (encoding) or Base64DecodedSize(n) + 1 bytes (decoding).

// Returns the number of characters written.
int32_t Base64EncodeScalar(const unsigned char* input, int32_t n, unsigned char* destination);

// False on a byte outside the alphabet that is not CR, LF or "="; `outLength`
// is then left alone.
bool Base64DecodeScalar(const unsigned char* input, int32_t n, unsigned char* destination,
                        int32_t* outLength);

}  // namespace quillet
