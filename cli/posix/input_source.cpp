#include "cli/input_source.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cli/descriptor_io.h"
#include "platform/standard_streams.h"

namespace quillet::cli {
namespace {

// Mapped at a time: far fewer map calls than pieces, and few enough pages
// that they add little to the memory a run holds.
constexpr size_t kWindowSize = size_t{4} << 20;

}  // namespace

InputSource::~InputSource() {
    Unmap();
    if (ownsDescriptor_) {
        close(descriptor_);
    } else if (mapped_) {
        // Leave standard input where reading it would have: past what was
        // taken, for whatever reads it next.
        lseek(descriptor_, static_cast<off_t>(position_), SEEK_SET);
    }
}

bool InputSource::Open(const char* name) {
    // "/dev/stdin" is standard input itself, read from where it stands.
    if (name != nullptr && platform::StandardStreamNamed(name) == STDIN_FILENO) name = nullptr;
    descriptor_ = OpenInput(name, &ownsDescriptor_, &error_);
    if (descriptor_ < 0) return false;
    // Only a hint; pipes and terminals refuse it.
    posix_fadvise(descriptor_, 0, 0, POSIX_FADV_SEQUENTIAL);
    struct stat status;
    if (fstat(descriptor_, &status) == 0 && S_ISREG(status.st_mode)) {
        // Standard input may have been read from already: start where it stands.
        off_t start = lseek(descriptor_, 0, SEEK_CUR);
        if (start >= 0 && start <= status.st_size) {
            position_ = static_cast<uint64_t>(start);
            fileEnd_ = static_cast<uint64_t>(status.st_size);
            mapped_ = true;
            regularFile_ = true;
            startOffset_ = position_;
        }
    }
    if (!mapped_) buffer_.reset(new unsigned char[kPieceSize]);
    return true;
}

long InputSource::Next(const unsigned char** piece) {
    if (mapped_) {
        // Past the size the file had at the start, or where it cannot be
        // mapped after all (a /sys file): read the rest, up to its real end.
        if (position_ >= fileEnd_ ||
            (position_ >= windowStart_ + windowLength_ && !MapNextWindow())) {
            if (!LeaveMapping()) return -1;
            return Next(piece);
        }
        const uint64_t windowEnd = windowStart_ + windowLength_;
        const size_t length =
            static_cast<size_t>(std::min<uint64_t>(kPieceSize, windowEnd - position_));
        *piece = window_ + (position_ - windowStart_);
        position_ += length;
        return static_cast<long>(length);
    }
    if (countingLines_) tally_.Add(buffer_.get(), bufferedLength_);
    bufferedLength_ = 0;
    *piece = buffer_.get();
    const long got = ReadFull(descriptor_, buffer_.get(), kPieceSize);
    if (got < 0) error_ = errno;
    if (got > 0) bufferedLength_ = static_cast<size_t>(got);
    return got;
}

void InputSource::KeepTrackOfLines() {
    countingLines_ = !regularFile_;
}

bool InputSource::Locate(uint64_t offset, TextPosition* position) {
    if (!regularFile_) {
        return countingLines_ &&
               tally_.PlaceAcross(offset, buffer_.get(), bufferedLength_, position);
    }
    // Off the path of every run that succeeds, so a plain reread will do.
    std::unique_ptr<unsigned char[]> chunk(new unsigned char[kPieceSize]);
    LineTally tally;
    while (tally.counted() < offset) {
        const size_t wanted =
            static_cast<size_t>(std::min<uint64_t>(kPieceSize, offset - tally.counted()));
        const ssize_t got = pread(descriptor_, chunk.get(), wanted,
                                  static_cast<off_t>(startOffset_ + tally.counted()));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        tally.Add(chunk.get(), static_cast<size_t>(got));
    }
    return tally.Place(offset, position);
}

bool InputSource::LeaveMapping() {
    Unmap();
    mapped_ = false;
    // Bytes cut off within the last mapped page read as zeros rather than
    // raise SIGBUS; only the file's size can tell.
    struct stat status;
    if (fstat(descriptor_, &status) != 0) {
        error_ = errno;
        return false;
    }
    if (static_cast<uint64_t>(status.st_size) < std::min(fileEnd_, position_)) {
        shrank_ = true;
        return false;
    }
    buffer_.reset(new unsigned char[kPieceSize]);
    if (lseek(descriptor_, static_cast<off_t>(position_), SEEK_SET) < 0) {
        error_ = errno;
        return false;
    }
    return true;
}

bool InputSource::MapNextWindow() {
    Unmap();
    // Map offsets must be page-aligned; the first window may start before the
    // position.
    const uint64_t page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    const uint64_t start = position_ / page * page;
    const size_t length = static_cast<size_t>(std::min<uint64_t>(kWindowSize, fileEnd_ - start));
    // Not populated at once (MAP_POPULATE): a page the disk cannot read would
    // keep the kernel retrying there, deaf to every signal but SIGKILL. Taken a
    // fault at a time, such a page raises SIGBUS, a read error.
    void* window =
        mmap(nullptr, length, PROT_READ, MAP_PRIVATE, descriptor_, static_cast<off_t>(start));
    if (window == MAP_FAILED) return false;
    window_ = static_cast<unsigned char*>(window);
    windowStart_ = start;
    windowLength_ = length;
    // Has the disk read the window, and the next one, ahead of the faults, as
    // read() would have by reading ahead.
    madvise(window, length, MADV_WILLNEED);
    if (start + length < fileEnd_) {
        posix_fadvise(descriptor_, static_cast<off_t>(start + length),
                      static_cast<off_t>(kWindowSize), POSIX_FADV_WILLNEED);
    }
    return true;
}

void InputSource::ExplainFault(const void* address) {
    const auto* byte = static_cast<const unsigned char*>(address);
    uint64_t offset = position_;
    if (window_ != nullptr && byte >= window_ && byte < window_ + windowLength_) {
        offset = windowStart_ + static_cast<uint64_t>(byte - window_);
    }
    unsigned char probe = 0;
    ssize_t got;
    do {
        got = pread(descriptor_, &probe, 1, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        error_ = errno;
    } else if (got == 0) {
        shrank_ = true;
    } else {
        // Readable after all: whatever failed the page, the read did fail.
        error_ = EIO;
    }
}

platform::FileIdentity InputSource::identity() const {
    return platform::IdentityOfOpenFile(descriptor_);
}

void InputSource::Unmap() {
    if (window_ != nullptr) munmap(window_, windowLength_);
    window_ = nullptr;
    windowLength_ = 0;
}

}  // namespace quillet::cli
