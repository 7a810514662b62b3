#include "cli/md5sum/list_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/descriptor_io.h"

namespace quillet::cli {

ListReader::~ListReader() {
    if (ownsDescriptor_) close(descriptor_);
}

bool ListReader::Open(const char* name) {
    descriptor_ = OpenInput(name, &ownsDescriptor_, &error_);
    if (descriptor_ < 0) return false;
    buffer_.reset(new char[kBufferSize]);
    return true;
}

long ListReader::Read() {
    const long got =
        ReadSome(descriptor_, reinterpret_cast<unsigned char*>(buffer_.get()), kBufferSize);
    if (got < 0) error_ = errno;
    return got;
}

}  // namespace quillet::cli
