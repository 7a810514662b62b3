#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quillet::cli {

// One file's bytes for one lane of a multi-buffer hasher, a piece at a time.
// A regular file larger than a piece is mapped a piece-sized window at a
// time after its first piece, which costs the processor far less than copying
// it out of the page cache; smaller files, standard input, pipes and devices
// are read into a buffer, as are files that cannot be mapped. Reading a mapped piece raises
// SIGBUS when the file shrinks meanwhile (see FaultGuard and Holds).
class LaneInput {
public:
    // `pieceSize` a multiple of the page size.
    explicit LaneInput(size_t pieceSize);
    ~LaneInput();
    LaneInput(const LaneInput&) = delete;
    LaneInput& operator=(const LaneInput&) = delete;

    // Opens the file at `path`, or takes standard input when `path` is empty.
    // False (errno set) when it cannot be opened.
    bool Open(const std::string& path);
    // Points `piece` at the next piece and returns its length, with `last`
    // set when nothing follows; -1 (errno set) on a read error. The piece
    // stays valid until the next call or Close.
    long Next(const unsigned char** piece, bool* last);
    void Close();
    // Whether `address` lies in the mapped window.
    bool Holds(const void* address) const;

private:
    void MapTheRest();
    void Unmap();

    const size_t pieceSize_;
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    bool firstPiece_ = false;
    bool mapped_ = false;
    uint64_t position_ = 0;  // of the next byte, while mapped
    uint64_t fileSize_ = 0;
    unsigned char* window_ = nullptr;
    size_t windowLength_ = 0;
    std::unique_ptr<unsigned char[]> buffer_;
};

}  // namespace quillet::cli
