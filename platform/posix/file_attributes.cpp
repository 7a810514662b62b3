#include "platform/posix/file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace quillet::platform {
namespace {

// The names of a file's extended attributes, each ending in a NUL. False with
// errno set when they cannot be listed; a file system without extended
// attributes has none.
bool ListAttributes(int descriptor, std::vector<char>* names) {
    for (;;) {
        ssize_t size = flistxattr(descriptor, nullptr, 0);
        if (size < 0) {
            names->clear();
            return errno == ENOTSUP;
        }
        names->resize(static_cast<size_t>(size));
        if (size == 0) return true;
        size = flistxattr(descriptor, names->data(), names->size());
        if (size >= 0) {
            names->resize(static_cast<size_t>(size));
            return true;
        }
        // Grown meanwhile: ask again.
        if (errno != ERANGE) return false;
    }
}

bool Contains(const std::vector<char>& names, const char* name) {
    for (size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
        if (std::strcmp(names.data() + at, name) == 0) return true;
    }
    return false;
}

// Copies one attribute; one that vanished meanwhile is no failure.
bool CopyAttribute(int original, const char* name, int replacement) {
    std::vector<char> value;
    for (;;) {
        ssize_t size = fgetxattr(original, name, nullptr, 0);
        if (size < 0) return errno == ENODATA;
        value.resize(static_cast<size_t>(size));
        size = fgetxattr(original, name, value.data(), value.size());
        if (size >= 0) {
            value.resize(static_cast<size_t>(size));
            break;
        }
        if (errno == ENODATA) return true;
        if (errno != ERANGE) return false;
    }
    return fsetxattr(replacement, name, value.data(), value.size(), 0) == 0;
}

}  // namespace

bool CarryOverAttributes(int original, const struct stat& status, int replacement) {
    struct stat own;
    if (fstat(replacement, &own) != 0) return false;
    // Only root may give a file away, and only to a group of our own.
    if ((own.st_uid != status.st_uid || own.st_gid != status.st_gid) &&
        fchown(replacement, status.st_uid, status.st_gid) != 0) {
        return false;
    }
    std::vector<char> wanted;
    std::vector<char> inherited;
    if (!ListAttributes(original, &wanted) || !ListAttributes(replacement, &inherited)) {
        return false;
    }
    // A folder's default ACL, say, that the original does not have.
    for (size_t at = 0; at < inherited.size(); at += std::strlen(inherited.data() + at) + 1) {
        const char* name = inherited.data() + at;
        if (!Contains(wanted, name) && fremovexattr(replacement, name) != 0 && errno != ENODATA) {
            return false;
        }
    }
    for (size_t at = 0; at < wanted.size(); at += std::strlen(wanted.data() + at) + 1) {
        if (!CopyAttribute(original, wanted.data() + at, replacement)) return false;
    }
    // Last: a change of owner clears the set-user-ID bits, and the mode and an
    // ACL's mask are one and the same, already in agreement on the original.
    return fchmod(replacement, status.st_mode & 07777) == 0;
}

}  // namespace quillet::platform
