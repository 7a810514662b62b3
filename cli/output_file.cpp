#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "cli/descriptor_io.h"
#include "cli/interrupt_cleanup.h"

namespace quillet::cli {
namespace {

// The folder part of a path, with its slash, or "" for a bare name.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a file newly created by the usual open() would get.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

OutputFile::~OutputFile() {
    Abandon();
}

bool OutputFile::Open(const char* name) {
    if (name == nullptr) {
        descriptor_ = STDOUT_FILENO;
        return true;
    }
    targetName_ = name;
    mode_t mode = NewFileMode();
    struct stat status;
    if (stat(name, &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            // A device or pipe is written where it stands; a folder fails here.
            descriptor_ = open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
            ownsDescriptor_ = descriptor_ >= 0;
            return ownsDescriptor_;
        }
        // Replacing a file keeps its permissions, as writing into it would; a
        // link is followed so that the file it names is the one replaced.
        mode = status.st_mode & 0777;
        char resolved[PATH_MAX];
        if (realpath(name, resolved) != nullptr) targetName_ = resolved;
    }
    std::string pattern = FolderOf(targetName_) + "." + BaseNameOf(targetName_) + ".XXXXXX";
    descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor_ < 0) return false;
    ownsDescriptor_ = true;
    temporaryName_ = pattern;
    RemoveOnInterrupt(temporaryName_.c_str());
    if (fchmod(descriptor_, mode) != 0) {
        Abandon();
        return false;
    }
    return true;
}

bool OutputFile::Write(const unsigned char* data, size_t size) {
    return WriteAll(descriptor_, data, size);
}

bool OutputFile::Commit() {
    if (ownsDescriptor_) {
        ownsDescriptor_ = false;
        // A full disk may only show when the file is closed.
        if (close(descriptor_) != 0) {
            descriptor_ = -1;
            Abandon();
            return false;
        }
        descriptor_ = -1;
    }
    if (temporaryName_.empty()) return true;
    if (rename(temporaryName_.c_str(), targetName_.c_str()) != 0) {
        Abandon();
        return false;
    }
    ForgetOnInterrupt();
    temporaryName_.clear();
    return true;
}

void OutputFile::Abandon() {
    if (ownsDescriptor_) close(descriptor_);
    ownsDescriptor_ = false;
    descriptor_ = -1;
    if (!temporaryName_.empty()) {
        unlink(temporaryName_.c_str());
        ForgetOnInterrupt();
    }
    temporaryName_.clear();
}

}  // namespace quillet::cli
