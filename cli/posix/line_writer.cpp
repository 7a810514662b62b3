#include "cli/md5sum/line_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "cli/descriptor_io.h"
#include "platform/standard_streams.h"

namespace quillet::cli {

// Gathered lines still land whole in a regular file written at an offset,
// even one that other runs share (xargs -P after a shell's ">"): the system
// moves the offset past each write as a whole. And a device that is not a
// terminal, such as /dev/null, has no reader to see lines cut. Everything
// else may be shared.
bool LineWriter::OutputMayBeShared() {
    struct stat status;
    if (fstat(STDOUT_FILENO, &status) != 0) return true;
    if (S_ISREG(status.st_mode)) {
        const int flags = fcntl(STDOUT_FILENO, F_GETFL);
        return flags < 0 || (flags & O_APPEND) != 0;
    }
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return isatty(STDOUT_FILENO) != 0;
    return true;
}

bool LineWriter::WriteOut(const char* data, size_t size) {
    if (platform::StandardStreamWasClosed(STDOUT_FILENO)) {
        error_ = EBADF;
        return false;
    }
    if (WriteAll(STDOUT_FILENO, reinterpret_cast<const unsigned char*>(data), size)) return true;
    error_ = errno;
    return false;
}

}  // namespace quillet::cli
