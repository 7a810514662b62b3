#include "platform/safe_file_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/posix/interrupt_cleanup.h"
#include "platform/standard_streams.h"

namespace quillet::platform {
namespace {

// As many as the system itself follows before it calls it a loop.
constexpr int kMostLinksFollowed = 40;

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

enum class Found { kStandardStream, kMissing, kExisting, kError };

// Follows symbolic links from `path` to the file they lead to, which need not
// exist yet. Stops early at a name of a standard stream, whose number goes to
// `stream`.
Found FollowLinks(std::string* path, struct stat* status, int* stream) {
    for (int hop = 0;; ++hop) {
        *stream = StandardStreamNamed(path->c_str());
        if (*stream >= 0) return Found::kStandardStream;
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

// Creates the temporary file in `folder` with `mode`, and the owner and group
// of the file it will replace where the system allows. Returns its descriptor
// and name, or -1 with errno set.
int CreateTemporaryFile(const std::string& folder, mode_t mode, const struct stat* replaced,
                        std::string* name) {
    std::string pattern = folder + kTemporaryPattern;
    int descriptor = CreateRemovedOnInterrupt(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) return -1;
    if (replaced != nullptr && fchown(descriptor, replaced->st_uid, replaced->st_gid) != 0) {
        // Only root may give a file away; the group may still be ours to keep.
        (void)!fchown(descriptor, static_cast<uid_t>(-1), replaced->st_gid);
    }
    // After the owner, whose change clears the set-user-ID bits.
    if (fchmod(descriptor, mode) != 0) {
        int reason = errno;
        close(descriptor);
        unlink(pattern.c_str());
        ForgetOnInterrupt();
        errno = reason;
        return -1;
    }
    *name = pattern;
    return descriptor;
}

}  // namespace

SafeFileWriter::~SafeFileWriter() {
    Abandon();
}

bool SafeFileWriter::Open(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        errno = ENOENT;
        return Fail();
    }
    ReportFileSizeLimitAsError();
    targetName_ = name;
    struct stat status;
    int stream = -1;
    switch (FollowLinks(&targetName_, &status, &stream)) {
        case Found::kError:
            return Fail();
        case Found::kStandardStream: {
            // Written through a copy of the descriptor, which shares its
            // position and its append mode: "-o /dev/stdout >> log" appends.
            int flags = fcntl(stream, F_GETFL);
            if (StandardStreamWasClosed(stream) || flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
                errno = EBADF;
                return Fail();
            }
            int copy = fcntl(stream, F_DUPFD_CLOEXEC, 3);
            if (copy < 0) return Fail();
            handle_ = copy;
            return true;
        }
        case Found::kMissing:
            handle_ =
                CreateTemporaryFile(FolderOf(targetName_), NewFileMode(), nullptr, &temporaryName_);
            flushOnCommit_ = true;
            return handle_ >= 0 || Fail();
        case Found::kExisting:
            break;
    }
    if (S_ISDIR(status.st_mode)) {
        errno = EISDIR;
        return Fail();
    }
    // Opening the file for writing asks the system what a shell's redirect
    // would: may this file be written at all (a read-only file may not), and is
    // anyone reading the pipe (without O_NONBLOCK, open would wait for one)?
    int existing = open(targetName_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (existing < 0) return Fail();
    const bool regular = S_ISREG(status.st_mode);
    // A rename would part a file from its other hard links.
    if (regular && status.st_nlink == 1) {
        handle_ = CreateTemporaryFile(FolderOf(targetName_), status.st_mode & 07777, &status,
                                      &temporaryName_);
        if (handle_ >= 0) {
            close(existing);
            flushOnCommit_ = true;
            return true;
        }
        // A folder we may not create files in still lets us write the file.
        if (errno != EACCES && errno != EPERM) {
            int reason = errno;
            close(existing);
            errno = reason;
            return Fail();
        }
    }
    handle_ = existing;
    if (!SetBlocking(existing) || (regular && ftruncate(existing, 0) != 0)) return Fail();
    flushOnCommit_ = regular;
    return true;
}

bool SafeFileWriter::OpenStandardOutput() {
    return Open("/dev/stdout");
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
            return Fail();
        }
        data += put;
        size -= static_cast<size_t>(put);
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
    if (flushOnCommit_ && fsync(descriptor) != 0) return Fail();
    handle_ = -1;
    if (close(descriptor) != 0) return Fail();
    if (temporaryName_.empty()) return true;
    if (rename(temporaryName_.c_str(), targetName_.c_str()) != 0) return Fail();
    ForgetOnInterrupt();
    temporaryName_.clear();
    SyncFolder(FolderOf(targetName_));
    return true;
}

bool SafeFileWriter::Fail() {
    if (error_ == 0) error_ = errno;
    Abandon();
    return false;
}

void SafeFileWriter::Abandon() {
    if (handle_ >= 0) close(static_cast<int>(handle_));
    handle_ = -1;
    if (!temporaryName_.empty()) {
        unlink(temporaryName_.c_str());
        ForgetOnInterrupt();
        temporaryName_.clear();
    }
}

}  // namespace quillet::platform
