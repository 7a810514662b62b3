#pragma once

#include <cstdint>

#include "codec/byte_buffer.h"
#include "front/dialog_surface.h"

namespace quillet {

// An allocating codec wrapper: a new ByteBuffer and its length, or null.
using AllocatingCodec = ByteBuffer* (*)(const unsigned char* input, int32_t n, int32_t* outLength);

// Acquires the input, converts it with `codec` and delivers the result. When the
// codec yields nothing the user is warned with `malformedMessage` (a decoder's
// complaint about its input) or, for an encoder, that the data is too large; the
// output is then left as it was.
void RunConversion(DialogSurface& surface, AllocatingCodec codec, const char* malformedMessage);

// Acquires the input and delivers its MD5 digest as 32 lowercase hex digits.
void RunDigest(DialogSurface& surface);

}  // namespace quillet
