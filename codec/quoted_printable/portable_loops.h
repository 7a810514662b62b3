#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

// The portable loops of the quoted-printable coders: the stream coders are
// made of them, and a vector kernel does the bulk of a piece byte for byte as
// they would. They trust their arguments: non-null pointers and destinations
// of the sizes the stream coders' bounds give.

// Encodes n bytes from line position *linePosition (0 to 72), breaking lines
// as QpEncode does but adding no trailing soft break, and leaves the position
// reached in *linePosition. Returns the number of characters written.
size_t QpEncodePortableRun(const unsigned char* input, size_t n, unsigned char* destination,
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
QpDecodeStop QpDecodePortableRun(const unsigned char** input, const unsigned char* inputEnd,
                                 unsigned char** destination, bool* lineStart, bool dotStuffing);

}  // namespace quillet
