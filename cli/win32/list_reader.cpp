#include "cli/md5sum/list_reader.h"

#include <io.h>

#include "cli/win32/handle_reading.h"

namespace quillet::cli {

ListReader::~ListReader() {
    if (ownsDescriptor_) _close(descriptor_);
}

bool ListReader::Open(const char* name) {
    descriptor_ = OpenInput(name, &ownsDescriptor_, &error_);
    if (descriptor_ < 0) return false;
    buffer_.reset(new char[kBufferSize]);
    return true;
}

long ListReader::Read() {
    return ReadSome(HandleOf(descriptor_), reinterpret_cast<unsigned char*>(buffer_.get()),
                    kBufferSize, &error_);
}

}  // namespace quillet::cli
