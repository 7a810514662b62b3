#include "platform/safe_file_writer.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/posix/file_attributes.h"
#include "platform/posix/interrupt_cleanup.h"
#include "platform/standard_streams.h"

namespace quillet::platform {
namespace {

// As many as the system itself follows before it calls it a loop.
constexpr int kMostLinksFollowed = 40;

// Copied into the target at a time when it is written in place.
constexpr size_t kCopyPieceSize = size_t{1} << 20;

// Short, so that a target name as long as the file system allows still leaves
// room for the temporary one beside it.
constexpr char kTemporaryPattern[] = ".quillet-XXXXXX";

// The folder part of a path, with its slash, or "" for a bare name.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The permissions a file newly created by the usual open() would get.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A write past the file-size limit (ulimit -f) would kill the process and leave
// the temporary file behind; ignored, the write fails with EFBIG instead. A
// handler the program set up itself is left alone.
void ReportFileSizeLimitAsError() {
    struct sigaction current = {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        !(current.sa_flags & SA_SIGINFO)) {
        signal(SIGXFSZ, SIG_IGN);
    }
}

enum class Found { kDescriptor, kMissing, kExisting, kError };

// Follows symbolic links from `path` to the file they lead to, which need not
// exist yet. Stops early at a name of an open descriptor, whose number goes to
// `descriptor`: its link in /proc names no path that could be followed (a
// deleted file's reads "name (deleted)").
Found FollowLinks(std::string* path, struct stat* status, int* descriptor) {
    for (int hop = 0;; ++hop) {
        *descriptor = DescriptorNamed(path->c_str());
        if (*descriptor >= 0) return Found::kDescriptor;
        // A pipe or device is opened by this name, links and all: the links
        // of /dev/fd (bash's ">(command)") name no path that could be followed.
        if (stat(path->c_str(), status) == 0 && !S_ISREG(status->st_mode) &&
            !S_ISDIR(status->st_mode)) {
            return Found::kExisting;
        }
        if (lstat(path->c_str(), status) != 0)
            return errno == ENOENT ? Found::kMissing : Found::kError;
        if (!S_ISLNK(status->st_mode)) return Found::kExisting;
        if (hop == kMostLinksFollowed) {
            errno = ELOOP;
            return Found::kError;
        }
        std::vector<char> target(static_cast<size_t>(status->st_size > 0 ? status->st_size : 4096) +
                                 1);
        ssize_t length = readlink(path->c_str(), target.data(), target.size());
        if (length < 0) return Found::kError;
        if (static_cast<size_t>(length) >= target.size()) {
            errno = ENAMETOOLONG;
            return Found::kError;
        }
        std::string next(target.data(), static_cast<size_t>(length));
        *path = next[0] == '/' ? next : FolderOf(*path) + next;
    }
}

bool SetBlocking(int descriptor) {
    int flags = fcntl(descriptor, F_GETFL);
    return flags >= 0 && fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// Asks the disk to keep the rename; a folder that refuses is no failure of
// the file's, whose bytes are on the disk already.
void SyncFolder(const std::string& folder) {
    int descriptor =
        open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return;
    fsync(descriptor);
    close(descriptor);
}

// Closes a descriptor without letting it change errno.
void CloseKeepingError(int descriptor) {
    int reason = errno;
    close(descriptor);
    errno = reason;
}

// Creates a temporary file in `folder`, removed should the run be
// interrupted. Returns its descriptor and name, or -1 with errno set.
int CreateTemporaryFile(const std::string& folder, std::string* name) {
    std::string pattern = folder + kTemporaryPattern;
    int descriptor = CreateRemovedOnInterrupt(pattern.data(), O_CLOEXEC);
    if (descriptor >= 0) *name = pattern;
    return descriptor;
}

// A file with no name in `folder`, which goes away with its last descriptor
// whatever happens to the run.
int CreateUnnamedFileIn(const char* folder) {
    int descriptor = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (descriptor >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        return descriptor;
    }
    // File systems without O_TMPFILE: a named file, unlinked at once.
    std::string pattern = std::string(folder) + "/" + kTemporaryPattern;
    descriptor = CreateRemovedOnInterrupt(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) return -1;
    unlink(pattern.c_str());
    ForgetOnInterrupt();
    return descriptor;
}

// In $TMPDIR, else in /tmp: a $TMPDIR another user set (sudo keeps it) may
// not be ours to write.
int CreateUnnamedFile() {
    const char* folder = std::getenv("TMPDIR");
    if (folder != nullptr && folder[0] == '/') {
        const int descriptor = CreateUnnamedFileIn(folder);
        if (descriptor >= 0) return descriptor;
    }
    return CreateUnnamedFileIn("/tmp");
}

// Whether a refused rename leaves writing the file in place to do the job:
// a bind-mounted file (EBUSY), a sticky folder (EPERM), another file system
// (EXDEV), a folder we may create in but not rename in (EACCES).
bool RenameMayFallBack(int error) {
    return error == EBUSY || error == EPERM || error == EXDEV || error == EACCES ||
           error == ETXTBSY;
}

bool WriteAllAt(int descriptor, const unsigned char* data, size_t size, off_t offset) {
    while (size > 0) {
        ssize_t put = pwrite(descriptor, data, size, offset);
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (put == 0) {
            errno = EIO;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
        offset += put;
    }
    return true;
}

// Makes sure the file has room for `size` bytes before its old content is
// overwritten: a disk too full to hold the result fails here, with the old
// content intact. File systems that cannot reserve space are written anyway.
bool ReserveRoom(int descriptor, off_t size) {
    if (size == 0 || fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, size) == 0) return true;
    return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
}

// Overwrites the target from the start with `size` bytes, which `fill` hands
// over a piece at a time, then cuts it to that length and flushes it. The
// target is written over rather than emptied first, so that space it already
// has is reused.
template <class Fill>
bool OverwriteInPlace(int target, off_t size, Fill fill) {
    if (!ReserveRoom(target, size)) return false;
    InterruptsHeld held;
    off_t done = 0;
    while (done < size) {
        const unsigned char* piece = nullptr;
        const ssize_t length = fill(done, &piece);
        if (length <= 0) {
            if (length == 0) errno = EIO;
            return false;
        }
        if (!WriteAllAt(target, piece, static_cast<size_t>(length), done)) return false;
        done += length;
    }
    return ftruncate(target, size) == 0 && fsync(target) == 0;
}

bool IsRegular(int descriptor) {
    struct stat status;
    return fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

SafeFileWriter::~SafeFileWriter() {
    Abandon();
}

bool SafeFileWriter::Open(const char* name, const FileIdentity* input) {
    return OpenFor(name, input, true);
}

bool SafeFileWriter::OpenStandardOutput(const FileIdentity* input) {
    return Open("/dev/stdout", input);
}

bool SafeFileWriter::OpenFor(const char* name, const FileIdentity* input, bool spool) {
    route_ = WriteRoute::kNone;
    if (name == nullptr || name[0] == '\0') {
        errno = ENOENT;
        return Fail();
    }
    ReportFileSizeLimitAsError();
    targetName_ = name;
    struct stat status;
    int descriptor = -1;
    switch (FollowLinks(&targetName_, &status, &descriptor)) {
        case Found::kError:
            return Fail();
        case Found::kDescriptor:
            return OpenDescriptor(descriptor, input);
        case Found::kMissing: {
            const int created = CreateTemporaryFile(FolderOf(targetName_), &temporaryName_);
            if (created < 0) return Fail();
            handle_ = created;
            if (fchmod(created, NewFileMode()) != 0) return Fail();
            route_ = WriteRoute::kRename;
            flushOnCommit_ = true;
            return true;
        }
        case Found::kExisting:
            break;
    }
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return Fail();
    }
    // Opening the file for writing asks the system what a shell's redirect
    // would: may this file be written at all (a read-only file may not, nor
    // one marked immutable or append-only), and is anyone reading the pipe
    // (without O_NONBLOCK, open would wait for one)?
    const int existing = open(targetName_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (existing < 0) return Fail();
    if (!SetBlocking(existing)) {
        CloseKeepingError(existing);
        return Fail();
    }
    if (!S_ISREG(status.st_mode)) {
        handle_ = existing;
        route_ = WriteRoute::kStream;
        return true;
    }
    target_ = existing;
    mayWriteInPlace_ = true;
    if (fstat(existing, &status) != 0) return Fail();
    // A rename would part a file from its other hard links.
    if (status.st_nlink == 1) {
        const int created = CreateTemporaryFile(FolderOf(targetName_), &temporaryName_);
        if (created >= 0) {
            handle_ = created;
            flushOnCommit_ = true;
            if (CarryOverAttributes(existing, status, created)) {
                route_ = WriteRoute::kRename;
                return true;
            }
            // Not everything about the file would survive a rename; the
            // temporary file serves as the spool of an in-place write.
            route_ = WriteRoute::kInPlace;
            if (spool) return true;
            close(created);
            handle_ = -1;
            unlink(temporaryName_.c_str());
            ForgetOnInterrupt();
            temporaryName_.clear();
            return true;
        }
        // A folder we may not create files in, or a file system out of
        // inodes, still lets us write the file itself. Anything else (a name
        // too long to leave room for ours) is a failure.
        if (errno != EACCES && errno != EPERM && errno != EROFS && errno != ENOSPC &&
            errno != EDQUOT) {
            return Fail();
        }
    }
    route_ = WriteRoute::kInPlace;
    return !spool || OpenSpool();
}

// A descriptor named by the caller is written through a copy, which shares its
// position and append mode: "-o /dev/fd/3 3>>log" appends to log.
bool SafeFileWriter::OpenDescriptor(int descriptor, const FileIdentity* input) {
    const int flags = fcntl(descriptor, F_GETFL);
    if (StandardStreamWasClosed(descriptor) || flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
        errno = EBADF;
        return Fail();
    }
    const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return Fail();
    // The input itself, as in "<f -o /dev/stdout >>f": the result waits in a
    // spool until the input has been read.
    if (input != nullptr && IsRegular(copy) && input->SameAs(IdentityOfOpenFile(copy))) {
        target_ = copy;
        writeAtPosition_ = true;
        route_ = WriteRoute::kInPlace;
        return OpenSpool();
    }
    handle_ = copy;
    route_ = WriteRoute::kStream;
    return true;
}

// Where an in-place write keeps the result until it is whole: beside the
// target when the folder lets us, else in the temporary folder (always, for a
// descriptor, whose name has no folder of its own).
bool SafeFileWriter::OpenSpool() {
    int spool = writeAtPosition_ ? -1 : CreateTemporaryFile(FolderOf(targetName_), &temporaryName_);
    if (spool < 0) spool = CreateUnnamedFile();
    if (spool < 0) return Fail();
    handle_ = spool;
    flushOnCommit_ = false;
    return true;
}

bool SafeFileWriter::WriteWhole(const char* name, const unsigned char* data, size_t size) {
    if (!OpenFor(name, nullptr, false)) return false;
    if (route_ != WriteRoute::kInPlace || handle_ >= 0) return Write(data, size) && Commit();
    const int target = static_cast<int>(target_);
    const bool written = OverwriteInPlace(target, static_cast<off_t>(size),
                                          [&](off_t done, const unsigned char** piece) {
                                              *piece = data + done;
                                              return static_cast<ssize_t>(size) - done;
                                          });
    if (!written) return Fail();
    target_ = -1;
    if (close(target) != 0) return Fail();
    return true;
}

bool SafeFileWriter::Write(const unsigned char* data, size_t size) {
    if (handle_ < 0) {
        errno = EBADF;
        return Fail();
    }
    while (size > 0) {
        ssize_t put = write(static_cast<int>(handle_), data, size);
        if (put < 0) {
            if (errno == EINTR) continue;
            NoteRoomForBoth();
            return Fail();
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// Copies the finished spool into the target: over its old content for a file
// the writer opened, at the descriptor's position for one it was handed.
bool SafeFileWriter::CopySpoolInPlace() {
    const int spool = static_cast<int>(handle_);
    const int target = static_cast<int>(target_);
    const off_t size = lseek(spool, 0, SEEK_END);
    if (size < 0) return false;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kCopyPieceSize]);
    auto fill = [&](off_t done, const unsigned char** piece) -> ssize_t {
        *piece = buffer.get();
        for (;;) {
            ssize_t got = pread(spool, buffer.get(), kCopyPieceSize, done);
            if (got >= 0 || errno != EINTR) return got;
        }
    };
    if (!writeAtPosition_) return OverwriteInPlace(target, size, fill);
    InterruptsHeld held;
    for (off_t done = 0; done < size;) {
        const unsigned char* piece = nullptr;
        const ssize_t got = fill(done, &piece);
        if (got <= 0) {
            if (got == 0) errno = EIO;
            return false;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t wrote = write(target, piece + put, static_cast<size_t>(got - put));
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            put += wrote;
        }
        done += got;
    }
    return true;
}

bool SafeFileWriter::Commit() {
    if (handle_ < 0) {
        errno = EBADF;
        return Fail();
    }
    const int descriptor = static_cast<int>(handle_);
    // A full disk or a quota may show only when the bytes go to the disk.
    if (flushOnCommit_ && fsync(descriptor) != 0) {
        NoteRoomForBoth();
        return Fail();
    }
    if (route_ == WriteRoute::kRename) {
        if (rename(temporaryName_.c_str(), targetName_.c_str()) == 0) {
            ForgetOnInterrupt();
            temporaryName_.clear();
            SyncFolder(FolderOf(targetName_));
            handle_ = -1;
            if (close(descriptor) != 0) return Fail();
            return true;
        }
        if (!mayWriteInPlace_ || !RenameMayFallBack(errno)) return Fail();
        route_ = WriteRoute::kInPlace;
    }
    if (route_ == WriteRoute::kInPlace && !CopySpoolInPlace()) return Fail();
    handle_ = -1;
    if (close(descriptor) != 0) return Fail();
    if (target_ >= 0) {
        const int target = static_cast<int>(target_);
        target_ = -1;
        if (close(target) != 0) return Fail();
    }
    if (!temporaryName_.empty()) {
        unlink(temporaryName_.c_str());
        ForgetOnInterrupt();
        temporaryName_.clear();
    }
    return true;
}

// A disk that fills up while the result is written beside the old content
// could hold the result alone: the user must know that both had to fit.
void SafeFileWriter::NoteRoomForBoth() {
    if ((errno == ENOSPC || errno == EDQUOT) && mayWriteInPlace_ && !temporaryName_.empty() &&
        !writeAtPosition_) {
        neededRoomForBoth_ = true;
    }
}

bool SafeFileWriter::Fail() {
    if (error_ == 0) error_ = errno;
    Abandon();
    return false;
}

void SafeFileWriter::Abandon() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
    handle_ = -1;
    if (target_ >= 0) close(static_cast<int>(target_));
    target_ = -1;
    if (!temporaryName_.empty()) {
        unlink(temporaryName_.c_str());
        ForgetOnInterrupt();
        temporaryName_.clear();
    }
}

}  // namespace quillet::platform
