#include "cli/descriptor_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/standard_streams.h"

namespace quillet::cli {

int OpenInput(const char* name, bool* owned, int* error) {
    *owned = false;
    const int stream = name == nullptr ? STDIN_FILENO : platform::StandardStreamNamed(name);
    if (stream >= 0 && platform::StandardStreamWasClosed(stream)) {
        *error = EBADF;
        return -1;
    }
    if (name == nullptr) return STDIN_FILENO;
    const int descriptor = open(name, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        *error = errno;
        return -1;
    }
    *owned = true;
    return descriptor;
}

long ReadSome(int descriptor, unsigned char* destination, size_t capacity) {
    for (;;) {
        ssize_t got = read(descriptor, destination, capacity);
        if (got >= 0) return static_cast<long>(got);
        if (errno != EINTR) return -1;
    }
}

long ReadFull(int descriptor, unsigned char* destination, size_t capacity) {
    size_t filled = 0;
    while (filled < capacity) {
        long got = ReadSome(descriptor, destination + filled, capacity - filled);
        if (got < 0) return -1;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    return static_cast<long>(filled);
}

bool WriteAll(int descriptor, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t put = write(descriptor, data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

}  // namespace quillet::cli
