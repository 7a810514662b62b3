#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet::platform {

enum class FileKind { kRegular, kDirectory, kOther };

// A file opened for reading, shared with other readers. Opening never waits,
// not even for the writer of a named pipe. Sizes are 64-bit on every system.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // False when the file cannot be opened; error() tells why.
    bool Open(const char* name);
    FileKind kind() const { return kind_; }
    // What the system reports, which need not be what the file holds: /proc
    // files report 0, /sys files a page.
    int64_t reportedSize() const { return reportedSize_; }
    // Reads up to `capacity` bytes. Returns the count read, 0 at the end of the
    // file, or -1 on an error.
    int64_t Read(unsigned char* destination, size_t capacity);
    // The system's error code of the last failure (errno, or GetLastError on
    // Windows), 0 when there was none.
    int error() const { return error_; }

private:
    intptr_t handle_ = -1;
    FileKind kind_ = FileKind::kOther;
    int64_t reportedSize_ = 0;
    int error_ = 0;
};

}  // namespace quillet::platform
