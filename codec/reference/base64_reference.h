#pragma once

#include <cstdint>

namespace quillet {

// Base64 coders written apart from the shipped ones, with loops of their own
// and no vector kernels, for the tests, fuzzers and benchmarks to check those
// against. They trust their arguments: non-null pointers, 0 <= n, and a
// destination of Base64EncodedSize(n) bytes (encoding) or Base64DecodedSize(n)
// + 1 bytes (decoding).

// Returns the number of characters written.
int32_t Base64EncodeReference(const unsigned char* input, int32_t n, unsigned char* destination);

// False on a byte outside the alphabet that is not CR, LF or "="; `outLength`
// is then left alone.
bool Base64DecodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                           int32_t* outLength);

}  // namespace quillet
