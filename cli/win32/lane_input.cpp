#include "cli/md5sum/lane_input.h"

#include <io.h>

#include "cli/win32/handle_reading.h"

namespace quillet::cli {

LaneInput::LaneInput(size_t pieceSize)
    : pieceSize_(pieceSize), buffer_(new unsigned char[pieceSize]) {}

LaneInput::~LaneInput() {
    Close();
}

// Nothing is mapped; whole pages still keep the reads aligned in the cache.
size_t LaneInput::PieceGranularity() {
    return 4096;
}

bool LaneInput::Open(const char* path) {
    Close();
    descriptor_ = OpenInput(path, &ownsDescriptor_, &error_);
    return descriptor_ >= 0;
}

long LaneInput::Next(const unsigned char** piece, bool* last) {
    const long got = ReadFull(HandleOf(descriptor_), buffer_.get(), pieceSize_, &error_);
    *piece = buffer_.get();
    // ReadFull reads on until the buffer is full: a short read is the end.
    *last = got >= 0 && static_cast<size_t>(got) < pieceSize_;
    return got;
}

void LaneInput::Close() {
    if (ownsDescriptor_) _close(descriptor_);
    descriptor_ = -1;
    ownsDescriptor_ = false;
}

bool LaneInput::TakeFault(const void* /*address*/) {
    return false;
}

}  // namespace quillet::cli
