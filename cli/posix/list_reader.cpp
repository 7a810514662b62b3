#include "cli/md5sum/list_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/descriptor_io.h"
#include "platform/standard_streams.h"

namespace quillet::cli {

ListReader::~ListReader() {
    if (ownsDescriptor_) close(descriptor_);
}

bool ListReader::Open(const char* name) {
    if (name == nullptr) {
        // A closed standard input holds the null device now, which would read as empty.
        if (platform::StandardStreamWasClosed(STDIN_FILENO)) {
            error_ = EBADF;
            return false;
        }
        descriptor_ = STDIN_FILENO;
    } else {
        descriptor_ = open(name, O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0) {
            error_ = errno;
            return false;
        }
        ownsDescriptor_ = true;
    }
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
