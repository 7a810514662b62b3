#pragma once

#include <cstdint>

namespace quillet {

// Where a stream decoder met input it rejects, so that a caller can tell the
// user what to mend. Offsets count from the first byte of the text, across
// all the pieces it came in.
struct DecodeFault {
    // The offending byte, or the "=" that starts a malformed sequence.
    uint64_t offset = 0;
    // The bytes from `offset` on, up to and including the one that made the
    // input malformed: one for Base64, up to three for quoted-printable.
    unsigned char bytes[3] = {0, 0, 0};
    uint32_t length = 0;
    // The text ended inside the sequence, before it could be completed.
    bool atEnd = false;
};

}  // namespace quillet
