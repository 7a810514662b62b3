#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/decode_fault.h"
#include "codec/quoted_printable/format.h"

namespace quillet {

// Quoted-printable coders that take their input piece by piece, for data too
// large to hold at once. Any split of the input into Update calls gives exactly
// the bytes, and the failures, that QpEncode and QpDecode give for the whole of
// it; those two are built on these. Plain objects without heap memory: a
// default-constructed one (with `options` set) is ready for a new text, and
// Finish makes it ready again. Each picks the fastest coder this processor runs.

class QpStreamEncoder {
public:
    // QP_DOT_STUFFING and QP_TRAILING_SOFT_BREAK, as QpEncode takes them; other
    // bits are ignored. Set before the first Update of a text.
    int32_t options = 0;
    // Characters on the current output line since the start or the last soft
    // break, 0 to 72: a line that reaches 73 is broken at once.
    int32_t linePosition = 0;

    // Most characters Update writes for a piece of n bytes, from any line
    // position: every byte escaped, a soft break after the first item and then
    // one per kFewestItemsPerLine (25) items at most.
    static size_t UpdateBound(size_t n) {
        return 3 * n + 3 * (n / qp_format::kFewestItemsPerLine + 1);
    }
    // Most characters Finish writes: the trailing soft break.
    static constexpr size_t kFinishBound = 3;

    // Encodes a piece, breaking lines exactly where QpEncode would. Returns the
    // number of characters written to `destination`, which needs room for
    // UpdateBound(n); nothing past them is touched. `input` may be null when n
    // is 0.
    size_t Update(const unsigned char* input, size_t n, unsigned char* destination);
    // Writes the soft break QP_TRAILING_SOFT_BREAK asks for, if set, and makes
    // the object ready for a new text (`options` stays). Returns the number of
    // characters written (0 or 3).
    size_t Finish(unsigned char* destination);
};

class QpStreamDecoder {
public:
    // QP_DOT_STUFFING, as QpDecode takes it; other bits are ignored. Set before
    // the first Update of a text.
    int32_t options = 0;
    // The next item starts a line: at the start, and after a CR or LF.
    bool lineStart = true;
    // An "=" sequence cut by the end of the last piece, 0 to 2 bytes: "=", "="
    // and a digit or letter, or "=" CR still waiting for its LF.
    int32_t pendingLength = 0;
    unsigned char pending[2] = {0, 0};
    // A malformed "=" sequence was met; Update and Finish fail from then on.
    bool failed = false;
    // Where the last failure of Update or Finish stands and what it is: the
    // sequence's "=" and the bytes after it up to the one that made it
    // malformed, or all of it when the text ends inside it. Finish leaves it
    // for the caller to read.
    DecodeFault fault;
    // Bytes of the text that Update has been given so far.
    uint64_t consumed = 0;

    // Most bytes Update writes for a piece of n characters (no NUL is written).
    static size_t UpdateBound(size_t n) { return n; }

    // Decodes a piece into `destination`, which needs room for UpdateBound(n),
    // and stores the number of bytes produced in *outLength; the bytes after
    // them, up to the bound, may be overwritten. Returns false on a malformed "=" sequence (or when
    // an earlier piece had one); *outLength then counts the bytes produced before its "=". `input`
    // may be null when n is 0.
    bool Update(const unsigned char* input, size_t n, unsigned char* destination,
                size_t* outLength);
    // Ends the text: false when it failed or ends inside an "=" sequence (a
    // lone "=", "=" and one more character, or "=" CR without its LF), which
    // QpDecode rejects too. Makes the object ready for a new text either way
    // (`options` stays).
    bool Finish();
};

}  // namespace quillet
