#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillet::platform {

// Writes a named file so that a failure never costs its old content and never
// leaves a partial file behind. A regular file is written under a short
// temporary name in its own folder, flushed to the disk, and renamed over the
// target by Commit; the replacement keeps the target's permission bits, and its
// owner and group where the system allows. Links are followed to the file they
// name; a dangling link creates that file. Where a rename cannot stand in for
// writing the file itself, it is written in place: devices and pipes, files
// with more than one hard link, and files in a folder that does not let us
// create the temporary file. A name of an open standard stream (/dev/stdout,
// /proc/self/fd/1, ...) writes to that stream, sharing its position.
// Opening never waits: a named pipe without a reader is a failure.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    // Abandons an uncommitted run: the temporary file is removed.
    ~SafeFileWriter();

    // False when the file cannot be written: a folder, a read-only file, a
    // missing folder, a pipe without a reader.
    bool Open(const char* name);
    // Writes to standard output instead, at its position and in its append
    // mode; false when the program has none.
    bool OpenStandardOutput();
    bool Write(const unsigned char* data, size_t size);
    // Flushes the bytes to the disk and puts the file in place. False when that
    // fails; the temporary file is then gone and the target as it was.
    bool Commit();
    // The system's error code of the first failure (errno, or GetLastError on
    // Windows), 0 when there was none.
    int error() const { return error_; }

private:
    bool Fail();
    void Abandon();

    intptr_t handle_ = -1;
    // Whether handle_ is a regular file worth flushing to the disk.
    bool flushOnCommit_ = false;
    // Empty unless a temporary file stands in for the target.
    std::string temporaryName_;
    std::string targetName_;
    int error_ = 0;
};

}  // namespace quillet::platform
