#pragma once

#include <cstdint>

#include "codec/byte_buffer.h"

namespace quillet {

// Base64 with the RFC 2045 alphabet, "=" padding and 76-character lines joined
// by CR LF.

// Exact number of characters Base64Encode writes for n bytes; 0 when n <= 0.
// -1 when that count, plus the NUL a wrapper adds, does not fit in int32_t.
int32_t Base64EncodedSize(int32_t n);

// Writes Base64EncodedSize(n) characters to `destination` (no NUL). False on a
// null pointer, a negative n, or an output that would not fit in int32_t.
bool Base64Encode(const unsigned char* input, int32_t n, unsigned char* destination,
                  int32_t* outLength);

// Upper bound of the bytes decoded from n characters: 3 * ((n + 3) / 4), worked
// out in 64 bits so it holds for every n; 0 when n <= 0.
int32_t Base64DecodedSize(int32_t n);

// Skips CR and LF, stops at the first "=", fails on any other byte outside the
// alphabet. Writes up to Base64DecodedSize(n) + 1 bytes: the byte after the
// result holds the pending bits of an incomplete last group.
bool Base64Decode(const unsigned char* input, int32_t n, unsigned char* destination,
                  int32_t* outLength);

// Allocating forms: a new ByteBuffer (release with FreeByteBuffer), or null on
// failure. `outLength` may be null.
ByteBuffer* Base64EncodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength);
ByteBuffer* Base64DecodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength);

}  // namespace quillet
