#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace quillet::platform {

InputFile::~InputFile() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
}

bool InputFile::Open(const char* name) {
    // A named pipe would wait in open() for a writer.
    int descriptor = open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        error_ = errno;
        return false;
    }
    handle_ = descriptor;
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        error_ = errno;
        return false;
    }
    kind_ = S_ISREG(status.st_mode)   ? FileKind::kRegular
            : S_ISDIR(status.st_mode) ? FileKind::kDirectory
                                      : FileKind::kOther;
    reportedSize_ = status.st_size;
    // Reads of what was opened may now wait like any other.
    int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0) fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

int64_t InputFile::Read(unsigned char* destination, size_t capacity) {
    for (;;) {
        ssize_t got = read(static_cast<int>(handle_), destination, capacity);
        if (got >= 0) return got;
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

}  // namespace quillet::platform
