#pragma once

#include <cstdint>

namespace quillet {

// Quoted-printable coders written apart from the shipped ones, one byte at a
// time with no lookahead, no tables and no vector kernels, for the tests,
// fuzzers and benchmarks to check those against byte for byte. They trust
// their arguments: non-null pointers, 0 <= n, QpEncodedSize(n) >= 0 for the
// encoder, and destinations of the sizes QpEncode and QpDecode require.

// Returns the number of characters written.
int32_t QpEncodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                          int32_t options);

// Returns the number of bytes decoded (a NUL follows them), or -1 on a malformed
// "=" sequence or one cut by the end of the text; the bytes decoded before its
// "=" are written all the same.
int32_t QpDecodeReference(const unsigned char* input, int32_t n, unsigned char* destination,
                          int32_t options);

}  // namespace quillet
