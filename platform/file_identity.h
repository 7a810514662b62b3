#pragma once

#include <cstdint>

namespace quillet::platform {

// What makes a file the same file under each of its names and hard links: its
// device and inode number, or on Windows its volume's serial number and file
// index.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool known = false;

    bool SameAs(const FileIdentity& other) const {
        return known && other.known && volume == other.volume && index == other.index;
    }
};

// The identity of an open file: a descriptor on POSIX systems, a HANDLE on
// Windows. Not known when the system cannot tell.
FileIdentity IdentityOfOpenFile(intptr_t handle);

}  // namespace quillet::platform
