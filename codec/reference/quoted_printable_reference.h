#pragma once

#include <cstdint>

namespace quillet {

// Quoted-printable over a whole text with the portable loops alone, no vector
// kernel and no stream state, for the tests, fuzzers and benchmarks to check
// the kernels and the stream coders against byte for byte. They trust their
// arguments: non-null pointers, 0 <= n, QpEncodedSize(n) >= 0 for the encoder,
// and destinations of the sizes QpEncode and QpDecode require.

// Returns the number of characters written.
int32_t QpEncodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                          int32_t options);

// Returns the number of bytes decoded (a NUL follows them), or -1 on a malformed
// "=" sequence.
int32_t QpDecodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                          int32_t options);

}  // namespace quillet
