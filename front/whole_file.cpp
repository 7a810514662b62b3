#include "front/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

// Windows has no close-on-exec or non-blocking opens, and opens files in text
// mode unless asked for binary; POSIX systems have no such mode.
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace quillet {
namespace {

// The largest file whose length, and the NUL after it, a ByteBuffer can carry.
constexpr int64_t kLargestReadableFile = INT32_MAX - 1;

// Reads exactly `size` bytes; false on an error or an early end of file.
bool ReadFully(int descriptor, unsigned char* destination, int64_t size) {
    int64_t done = 0;
    while (done < size) {
        ssize_t got = read(descriptor, destination + done, static_cast<size_t>(size - done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += got;
    }
    return true;
}

ByteBuffer* ReadOpenFile(int descriptor, int32_t* length) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) return nullptr;
    // Only regular files have a size worth trusting: a folder cannot be read as
    // bytes, and a device or pipe could go on for ever.
    if (!S_ISREG(status.st_mode)) return nullptr;
    if (status.st_size > kLargestReadableFile) return nullptr;

    int64_t size = status.st_size;
    OwnedByteBuffer block(AllocateByteBuffer(size + 1));
    if (!block || !ReadFully(descriptor, block.get(), size)) return nullptr;
    block.get()[size] = '\0';
    *length = static_cast<int32_t>(size);
    return block.release();
}

}  // namespace

ByteBuffer* ReadWholeFile(const char* name, int32_t* length) {
    *length = 0;
    if (name == nullptr) return nullptr;
    // A plain read-only open takes no lock, so others may read the file too.
    // Without O_NONBLOCK, opening a named pipe would wait for a writer and hang
    // the window; a pipe is refused below anyway.
    int descriptor = open(name, O_RDONLY | O_BINARY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) return nullptr;
    ByteBuffer* block = ReadOpenFile(descriptor, length);
    close(descriptor);
    return block;
}

bool WriteWholeFile(const char* name, const unsigned char* data, int32_t length) {
    if (name == nullptr || length < 0 || (data == nullptr && length > 0)) return false;
    FILE* file = std::fopen(name, "wb");
    if (file == nullptr) return false;
    size_t written = length == 0 ? 0 : std::fwrite(data, 1, static_cast<size_t>(length), file);
    // Buffered bytes reach the disk only at the close, so a full disk may show
    // up there and nowhere else.
    bool closed = std::fclose(file) == 0;
    return written == static_cast<size_t>(length) && closed;
}

}  // namespace quillet
