#pragma once

#include <cstdint>

#include "codec/byte_buffer.h"

namespace quillet {

// Quoted-printable (RFC 2045) over a plain byte stream: the encoder escapes every
// CR and LF, so its only line breaks are its own soft breaks ("=" CR LF), which it
// writes once a line holds 73 characters or more; no line exceeds 76 characters
// before its CR LF. The decoder drops literal CR and LF bytes.

// Bits of the `options` argument; any other bit is ignored.
enum : int32_t {
    QP_DOT_STUFFING = 1,         // a "." starting an output line is doubled / dropped
    QP_TRAILING_SOFT_BREAK = 2,  // one more soft break after the last byte
};

// Upper bound of the characters QpEncode writes for n bytes with any options:
// 3n + 3 * ((3n - 1) / 73 + 1), so 3 for n = 0. -1 when n is negative or when the
// bound plus the NUL a wrapper adds does not fit in int32_t (n >= 687,571,519).
int32_t QpEncodedSize(int32_t n);

// Writes at most QpEncodedSize(n) characters to `destination` (no NUL) and stores
// their count in *outLength. False, writing nothing, on a null pointer, a negative
// n, or an n for which QpEncodedSize gives -1; otherwise it cannot fail.
bool QpEncode(const unsigned char* input, int32_t n, unsigned char* destination, int32_t* outLength,
              int32_t options);

// n: every input byte yields at most one output byte. -1 when n is negative.
int32_t QpDecodedSize(int32_t n);

// Writes the decoded bytes and a NUL after them to `destination`, and stores
// their count (without the NUL) in *outLength; it writes within the first
// n + 1 bytes, and the bytes after the NUL may be overwritten.
// Accepts lowercase hex digits; "=" followed by a hex digit and a non-hex byte
// gives the digit's value, "=" followed by a letter G-Z or g-z gives 0 (three
// bytes consumed in both cases). False on a null pointer or a negative n, and on
// an "=" that is not followed by a digit or letter and one more byte, nor by CR
// LF; then *outLength is left alone and `destination` keeps what was written so
// far. Never reads past input[n - 1].
bool QpDecode(const unsigned char* input, int32_t n, unsigned char* destination, int32_t* outLength,
              int32_t options);

// Allocating forms with options 0: a new ByteBuffer (release with
// FreeByteBuffer), or null on failure, on a negative n, or when the size plus its
// NUL does not fit in int32_t (for decoding, n = INT32_MAX). `outLength` may be
// null; it is written only on success.
ByteBuffer* QpEncodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength);
ByteBuffer* QpDecodeAlloc(const unsigned char* input, int32_t n, int32_t* outLength);

}  // namespace quillet
