#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_identity.h"

namespace quillet::platform {

// Writes a named file so that a failure never costs its old content and never
// leaves a temporary file behind.
//
// A regular file is replaced by rename when its replacement can take over
// everything about it: the result goes into a temporary file beside it that
// gets its permission bits, owner, group and extended attributes (ACLs and
// security labels among them), is flushed to the disk and renamed over it.
// Where any of that cannot be carried over, or the rename itself is refused
// (a bind-mounted file, a sticky folder, another program holding the file on
// Windows), the file is written in place instead, and so are files with more
// than one hard link and files in a folder we may not create files in. In place,
// the target is not touched until the whole result exists: it is first
// spooled to a temporary file (beside the target, else an unnamed one in the
// temporary folder) and then copied in. Only a crash during that last copy can
// cost the old content.
//
// Links are followed to the file they name; a dangling link creates that file.
// Pipes and devices are written as the result is made; a name of an open
// descriptor (/dev/stdout, /dev/fd/3, /proc/self/fd/4) writes to a copy of that
// descriptor, at its position and in its append mode. Opening never waits: a
// named pipe without a reader is a failure.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    // Abandons an uncommitted run: the temporary file is removed, the target
    // left as it was.
    ~SafeFileWriter();

    // False when the file cannot be written: a folder, a read-only file, a
    // missing folder, a pipe without a reader. `input`, when given, is the
    // file the result is read from: should the target be that same file, it
    // is not written until the input has been read to its end (Commit).
    bool Open(const char* name, const FileIdentity* input = nullptr);
    // Writes to standard output instead, at its position and in its append
    // mode; false when the program has none.
    bool OpenStandardOutput(const FileIdentity* input = nullptr);
    bool Write(const unsigned char* data, size_t size);
    // Flushes the bytes to the disk and puts the file in place. False when that
    // fails; the temporary file is then gone and the target as it was.
    bool Commit();

    // Open, Write and Commit for a result held whole in memory, which an
    // in-place write takes straight from there instead of from a spool.
    bool WriteWhole(const char* name, const unsigned char* data, size_t size);

    // The system's error code of the first failure (errno, or GetLastError on
    // Windows), 0 when there was none.
    int error() const { return error_; }
    // Whether the failure was the disk filling up while the old and the new
    // content both had to fit on it (the rename route).
    bool neededRoomForBoth() const { return neededRoomForBoth_; }

private:
    // How the result reaches its file.
    enum class WriteRoute {
        kNone,
        // A temporary file beside the target, carrying all the target's
        // attributes, renamed over it.
        kRename,
        // The target itself written over, once the whole result exists.
        kInPlace,
        // Straight into a pipe, a device or an open descriptor, as it was made.
        kStream,
    };

    bool OpenFor(const char* name, const FileIdentity* input, bool spool);
    bool OpenDescriptor(int descriptor, const FileIdentity* input);
    bool OpenSpool();
    bool CopySpoolInPlace();
    void NoteRoomForBoth();
    bool Fail();
    void Abandon();

    // Where Write puts the bytes: the temporary file, the spool, or the
    // stream itself.
    intptr_t handle_ = -1;
    // The target, open for writing, while it may be written in place.
    intptr_t target_ = -1;
    WriteRoute route_ = WriteRoute::kNone;
    // Whether handle_ is a regular file worth flushing to the disk.
    bool flushOnCommit_ = false;
    // Whether a rename, should it be refused, may fall back to writing the
    // target in place from the temporary file.
    bool mayWriteInPlace_ = false;
    // Whether target_ is a descriptor handed to us, written at its position
    // rather than over its old content.
    bool writeAtPosition_ = false;
    // Empty unless a temporary file stands beside the target.
    std::string temporaryName_;
    std::string targetName_;
    int error_ = 0;
    bool neededRoomForBoth_ = false;
};

}  // namespace quillet::platform
