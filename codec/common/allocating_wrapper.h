#pragma once

#include <cstdint>

#include "codec/byte_buffer.h"

namespace quillet {

// A one-shot coder as the allocating wrappers call it: input, its length, the
// destination, and where to store the length produced. False on failure.
using OneShotCoder = bool (*)(const unsigned char* input, int32_t n, unsigned char* destination,
                              int32_t* outLength);

// Runs `coder` into a new block of size + 1 bytes, `size` being the coder's
// bound for n, and ends its output with a NUL. Null when n or size is negative,
// when size + 1 does not fit in int32_t, when the heap has no block to give,
// or when the coder fails; *outLength, if given, receives the length produced.
ByteBuffer* RunIntoNewBuffer(OneShotCoder coder, const unsigned char* input, int32_t n,
                             int64_t size, int32_t* outLength);

}  // namespace quillet
