#include "platform/file_identity.h"

#include <sys/stat.h>

namespace quillet::platform {

FileIdentity IdentityOfOpenFile(intptr_t handle) {
    FileIdentity identity;
    struct stat status;
    if (fstat(static_cast<int>(handle), &status) != 0) return identity;
    identity.volume = static_cast<uint64_t>(status.st_dev);
    identity.index = static_cast<uint64_t>(status.st_ino);
    identity.known = true;
    return identity;
}

}  // namespace quillet::platform
