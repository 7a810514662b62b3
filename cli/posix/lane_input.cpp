#include "cli/md5sum/lane_input.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "cli/descriptor_io.h"

namespace quillet::cli {

LaneInput::LaneInput(size_t pieceSize)
    : pieceSize_(pieceSize), buffer_(new unsigned char[pieceSize]) {}

LaneInput::~LaneInput() {
    Close();
}

size_t LaneInput::PieceGranularity() {
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

bool LaneInput::Open(const char* path) {
    Close();
    descriptor_ = OpenInput(path, &ownsDescriptor_, &error_);
    // Standard input is only ever read; a file may be mapped after its first piece.
    firstPiece_ = ownsDescriptor_;
    return descriptor_ >= 0;
}

// After a whole first piece, a regular file with more to come is mapped from
// there on. Small files, most of a large set, thus cost no more than open,
// read and close.
void LaneInput::MapTheRest() {
    struct stat status;
    if (fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) return;
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    if (size <= pieceSize_) return;
    mapped_ = true;
    position_ = pieceSize_;
    fileSize_ = size;
}

long LaneInput::Next(const unsigned char** piece, bool* last) {
    if (mapped_) {
        Unmap();
        const size_t length =
            static_cast<size_t>(std::min<uint64_t>(pieceSize_, fileSize_ - position_));
        void* window = length == 0 ? MAP_FAILED
                                   : mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                                          descriptor_, static_cast<off_t>(position_));
        if (window != MAP_FAILED) {
            window_ = static_cast<unsigned char*>(window);
            windowLength_ = length;
            position_ += length;
            *piece = window_;
            *last = position_ == fileSize_;
            return static_cast<long>(length);
        }
        // Cannot be mapped after all (or has nothing left): read on from here.
        mapped_ = false;
        if (lseek(descriptor_, static_cast<off_t>(position_), SEEK_SET) < 0) {
            error_ = errno;
            return -1;
        }
    }
    const long got = ReadFull(descriptor_, buffer_.get(), pieceSize_);
    if (got < 0) error_ = errno;
    *piece = buffer_.get();
    // ReadFull reads on until the buffer is full: a short read is the end.
    *last = got >= 0 && static_cast<size_t>(got) < pieceSize_;
    if (firstPiece_ && got > 0 && !*last && ownsDescriptor_) MapTheRest();
    firstPiece_ = false;
    return got;
}

void LaneInput::Close() {
    Unmap();
    if (ownsDescriptor_) close(descriptor_);
    descriptor_ = -1;
    ownsDescriptor_ = false;
    mapped_ = false;
    firstPiece_ = false;
}

bool LaneInput::TakeFault(const void* address) {
    const auto* byte = static_cast<const unsigned char*>(address);
    if (window_ == nullptr || byte < window_ || byte >= window_ + windowLength_) return false;
    error_ = EIO;
    return true;
}

void LaneInput::Unmap() {
    if (window_ != nullptr) munmap(window_, windowLength_);
    window_ = nullptr;
    windowLength_ = 0;
}

}  // namespace quillet::cli
