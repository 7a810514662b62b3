#pragma once

#include <cstddef>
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

// The resumable loops the two above and the stream coders are made of.

// Encodes n bytes from line position *linePosition (0 to 72), breaking lines
// as QpEncode does but adding no trailing soft break, and leaves the position
// reached in *linePosition. Returns the number of characters written.
size_t QpEncodeScalarRun(const unsigned char* input, size_t n, unsigned char* destination,
                         int32_t* linePosition, bool dotStuffing);

enum class QpDecodeStop {
    kEnd,         // every byte up to inputEnd decoded
    kIncomplete,  // at an "=" whose sequence needs bytes past inputEnd
    kMalformed,   // at an "=" that no byte past inputEnd can make valid
};

// Decodes whole items from *input up to inputEnd, advancing *input and
// *destination past what it did and keeping *lineStart (the next item starts
// a line) up to date; writes no NUL. Stops early at an "=" sequence that runs
// past inputEnd or is malformed, with *input at its "=".
QpDecodeStop QpDecodeScalarRun(const unsigned char** input, const unsigned char* inputEnd,
                               unsigned char** destination, bool* lineStart, bool dotStuffing);

}  // namespace quillet
