#pragma once

#include <cstdint>

#include "codec/byte_buffer.h"

namespace quillet {

// Quoted-printable (RFC 2045) over a plain byte stream: the encoder escapes every
// CR and LF, so its only line breaks are its own soft breaks.

enum : int32_t {
    QP_DOT_STUFFING = 1,         // a "." starting an output line is doubled / dropped
    QP_TRAILING_SOFT_BREAK = 2,  // one more soft break after the last byte
};

int32_t QpEncodedSize(int32_t n);
bool QpEncode(const unsigned char* input, int32_t n, unsigned char* destination,
              int32_t* outLength, int32_t options);

int32_t QpDecodedSize(int32_t n);
bool QpDecode(const unsigned char* input, int32_t n, unsigned char* destination,
              int32_t* outLength, int32_t options);

ByteBuffer* QpEncodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength);
ByteBuffer* QpDecodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength);

}  // namespace quillet
