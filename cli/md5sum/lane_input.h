#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quillet::cli {

// One file's bytes for one lane of a multi-buffer hasher, a piece at a time.
// On POSIX systems a regular file larger than a piece is mapped a
// piece-sized window at a time after its first piece, which costs the
// processor far less than copying it out of the page cache; smaller files,
// standard input, pipes and devices are read into a buffer, as are files that
// cannot be mapped, and every input on Windows. Reading a mapped piece raises
// SIGBUS when the file shrinks meanwhile (see RunFaultGuarded and TakeFault).
class LaneInput {
public:
    // `pieceSize` a multiple of PieceGranularity().
    explicit LaneInput(size_t pieceSize);
    ~LaneInput();
    LaneInput(const LaneInput&) = delete;
    LaneInput& operator=(const LaneInput&) = delete;

    // What piece sizes must be a multiple of: the page size where files are
    // mapped.
    static size_t PieceGranularity();

    // Opens the file at `path`, or takes standard input when `path` is null.
    // False (error() set) when it cannot be opened.
    bool Open(const char* path);
    // Points `piece` at the next piece and returns its length, with `last`
    // set when nothing follows; -1 (error() set) on a read error. The piece
    // stays valid until the next call or Close.
    long Next(const unsigned char** piece, bool* last);
    void Close();
    // Whether a fault at `address` hit this input's mapped window: the file
    // was cut short while it was read. If so, reading it has failed, and
    // error() tells why.
    bool TakeFault(const void* address);
    // The system's error code of the last failure.
    int error() const { return error_; }

private:
    void MapTheRest();
    void Unmap();

    const size_t pieceSize_;
    // On Windows the C runtime's descriptor, over the system's handle.
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    bool firstPiece_ = false;
    bool mapped_ = false;
    uint64_t position_ = 0;  // of the next byte, while mapped
    uint64_t fileSize_ = 0;
    unsigned char* window_ = nullptr;
    size_t windowLength_ = 0;
    std::unique_ptr<unsigned char[]> buffer_;
    int error_ = 0;
};

}  // namespace quillet::cli
