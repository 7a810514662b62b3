#include "cli/input_source.h"

#include <io.h>

#include "cli/win32/handle_reading.h"

namespace quillet::cli {

InputSource::~InputSource() {
    if (ownsDescriptor_) _close(descriptor_);
}

bool InputSource::Open(const char* name) {
    descriptor_ = OpenInput(name, &ownsDescriptor_, &error_);
    if (descriptor_ < 0) return false;
    buffer_.reset(new unsigned char[kPieceSize]);
    return true;
}

long InputSource::Next(const unsigned char** piece) {
    if (countingLines_) tally_.Add(buffer_.get(), bufferedLength_);
    bufferedLength_ = 0;
    *piece = buffer_.get();
    const long got = ReadFull(HandleOf(descriptor_), buffer_.get(), kPieceSize, &error_);
    if (got > 0) bufferedLength_ = static_cast<size_t>(got);
    return got;
}

// Nothing is mapped, so nothing faults.
void InputSource::ExplainFault(const void*) {}

platform::FileIdentity InputSource::identity() const {
    return platform::IdentityOfOpenFile(reinterpret_cast<intptr_t>(HandleOf(descriptor_)));
}

// Every input is read once, in order, so its line ends are counted as it goes.
void InputSource::KeepTrackOfLines() {
    countingLines_ = true;
}

bool InputSource::Locate(uint64_t offset, TextPosition* position) {
    return countingLines_ && tally_.PlaceAcross(offset, buffer_.get(), bufferedLength_, position);
}

}  // namespace quillet::cli
