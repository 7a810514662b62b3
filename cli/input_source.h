#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "cli/line_tally.h"
#include "platform/file_identity.h"

namespace quillet::cli {

// Input piece size: large enough that system calls cost little, small enough
// that the piece and its result stay in the processor's cache between the
// read, the conversion and the write.
inline constexpr size_t kPieceSize = size_t{128} << 10;

// Hands out the input a piece at a time. On POSIX systems a regular file is
// mapped into memory a window at a time and its pieces are read in place:
// reading it through a buffer costs more than converting it (page-cache copies
// run at a few GB/s here, the Base64 coders at several times that). Pipes,
// terminals and devices, files that cannot be mapped, and every input on
// Windows are read into a buffer. Either way memory stays small whatever the
// input's size: one window, or one buffer.
class InputSource {
public:
    InputSource() = default;
    InputSource(const InputSource&) = delete;
    InputSource& operator=(const InputSource&) = delete;
    ~InputSource();

    // Opens the named file, or takes standard input when `name` is null. False
    // when the file cannot be opened, or standard input was closed.
    bool Open(const char* name);
    // Points `piece` at the next piece, of at most kPieceSize bytes, and
    // returns its length: 0 at the end of the input, -1 on a read error. The
    // piece stays valid until the next call. Reading a mapped piece can raise
    // SIGBUS when the file shrinks meanwhile; see RunFaultGuarded. A shrink that
    // SIGBUS does not show (within the last page) is a read error at the end.
    long Next(const unsigned char** piece);
    // The system's error code of the last failure, 0 when it has none.
    int error() const { return error_; }
    // Whether the last failure was the file ending short of what it held when
    // the run started: something else cut it meanwhile.
    bool shrank() const { return shrank_; }
    // After reading a mapped piece raised SIGBUS at `address`: finds out why,
    // for error() and shrank() to tell. A page the disk cannot read gives EIO.
    void ExplainFault(const void* address);
    // The file read, so that an output can be told apart from it.
    platform::FileIdentity identity() const;

    // Asks for the line and column of a byte that Locate may be asked about
    // later. A file is read again for that, at no cost until then; a pipe or
    // device cannot be, so its line ends are counted as its pieces go by.
    void KeepTrackOfLines();
    // Line and column of the byte at `offset` (from where the input started),
    // which lies in the last piece handed out or in the few bytes before it.
    // False when they cannot be known, such as when the file has shrunk since.
    bool Locate(uint64_t offset, TextPosition* position);

private:
    bool MapNextWindow();
    bool LeaveMapping();
    void Unmap();

    // On Windows the C runtime's descriptor, over the system's handle.
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    // A regular file, which can be read again from `startOffset_`, where the
    // input started.
    bool regularFile_ = false;
    uint64_t startOffset_ = 0;
    // The mapped window, while the input is a mapped file.
    bool mapped_ = false;
    uint64_t fileEnd_ = 0;
    uint64_t position_ = 0;  // file offset of the next byte handed out
    unsigned char* window_ = nullptr;
    size_t windowLength_ = 0;
    uint64_t windowStart_ = 0;  // file offset of window_[0]
    // The buffer of an input that is read.
    std::unique_ptr<unsigned char[]> buffer_;
    size_t bufferedLength_ = 0;
    // Line ends of the pieces read before the buffered one, when asked for.
    bool countingLines_ = false;
    LineTally tally_;
    int error_ = 0;
    bool shrank_ = false;
};

}  // namespace quillet::cli
