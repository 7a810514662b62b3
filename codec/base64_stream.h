#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/base64/line_layout.h"
#include "codec/decode_fault.h"

namespace quillet {

// Base64 coders that take their input piece by piece, for data too large to
// hold at once. Any split of the input into Update calls gives exactly the
// bytes that Base64Encode and Base64Decode give for the whole of it; those two
// are built on these. Plain objects without heap memory: a default-constructed
// one is ready for a new text. Each picks the fastest coder this processor runs.

// Writes 76-character lines joined by CR LF, with no line break at the start
// or the end, and "=" padding on the last group.
class Base64StreamEncoder {
public:
    // Characters on the current output line, 0 to 76; at 76 the next group
    // starts with CR LF.
    int32_t lineLength = 0;
    // Input bytes, 0 to 2, waiting for a whole group of three.
    int32_t carryLength = 0;
    unsigned char carry[2] = {0, 0};

    // Most characters Update writes for a piece of n bytes.
    static size_t UpdateBound(size_t n) {
        const size_t groups = n / 3 + 1;
        return 4 * groups + 2 * (groups / base64_lines::kLineGroups + 1);
    }
    // Most characters Finish writes: a line break and the padded last group.
    static constexpr size_t kFinishBound = 6;

    // Encodes the whole groups of three that the waiting bytes and `input`
    // make, keeping the rest. Returns the number of characters written to
    // `destination`, which needs room for UpdateBound(n). `input` may be null
    // when n is 0.
    size_t Update(const unsigned char* input, size_t n, unsigned char* destination);
    // Writes the padded group of the waiting bytes, if any, and makes the
    // object ready for a new text. Returns the number of characters written
    // (at most kFinishBound).
    size_t Finish(unsigned char* destination);
};

// Skips CR and LF anywhere, ends the data at the first "=" (pending bits are
// dropped and everything after it, in this piece and later ones, is ignored),
// and fails on any other byte outside the alphabet. A lone last character of
// an incomplete group yields nothing, so there is no finishing step.
class Base64StreamDecoder {
public:
    // Values of the current group of four seen so far, 0 to 3.
    uint32_t phase = 0;
    // Bits of the incomplete group, in the high bits of the next output byte.
    uint32_t pending = 0;
    // An "=" ended the data; Update ignores all further input.
    bool ended = false;
    // A byte outside the accepted set was met; Update fails from then on, and
    // `fault` tells where it stands and what it is.
    bool failed = false;
    DecodeFault fault;
    // Bytes of the text that Update has been given so far.
    uint64_t consumed = 0;

    // Most bytes Update writes for a piece of n characters, counting the byte
    // of pending bits it stores after the result.
    static size_t UpdateBound(size_t n) { return 3 * (n / 4) + 4; }

    // Decodes a piece into `destination`, which needs room for UpdateBound(n),
    // and stores the number of bytes produced in *outLength. The byte after
    // them receives the pending bits, as Base64Decode leaves it; the bytes
    // after that one, up to the bound, may be overwritten. Returns false
    // on a byte outside the accepted set (or when an earlier piece had one);
    // *outLength then counts the bytes produced before that byte. `input` may
    // be null when n is 0.
    bool Update(const unsigned char* input, size_t n, unsigned char* destination,
                size_t* outLength);
};

}  // namespace quillet
