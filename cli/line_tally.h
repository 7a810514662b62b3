#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::cli {

// Line and column of a byte, both counted from 1; lines end with LF, and
// columns count bytes.
struct TextPosition {
    uint64_t line = 1;
    uint64_t column = 1;
};

// Counts the line ends in a text fed to it in order, to place a byte of it by
// line and column.
class LineTally {
public:
    void Add(const unsigned char* data, size_t n);
    // Bytes added so far.
    uint64_t counted() const { return counted_; }
    // Where the byte at `offset` stands, given that every LF before it has been
    // added and none that follows it: false otherwise.
    bool Place(uint64_t offset, TextPosition* position) const;
    // As Place, for a byte that may also lie in `pending`, the piece that
    // follows what was added and is not added yet.
    bool PlaceAcross(uint64_t offset, const unsigned char* pending, size_t pendingLength,
                     TextPosition* position) const;

private:
    uint64_t counted_ = 0;
    uint64_t lineEnds_ = 0;
    // Offset of the first byte after the last LF added.
    uint64_t lineStart_ = 0;
};

}  // namespace quillet::cli
