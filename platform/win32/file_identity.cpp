#include "platform/file_identity.h"

#include <windows.h>

namespace quillet::platform {

FileIdentity IdentityOfOpenFile(intptr_t handle) {
    FileIdentity identity;
    BY_HANDLE_FILE_INFORMATION information = {};
    if (!GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &information)) {
        return identity;
    }
    // Pipes and consoles have no file index to compare.
    if (GetFileType(reinterpret_cast<HANDLE>(handle)) != FILE_TYPE_DISK) return identity;
    identity.volume = information.dwVolumeSerialNumber;
    identity.index = (uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    identity.known = true;
    return identity;
}

}  // namespace quillet::platform
