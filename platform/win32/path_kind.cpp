#include "platform/path_kind.h"

#include <windows.h>

namespace quillet::platform {

PathKind KindOfPath(const char* name) {
    DWORD attributes = GetFileAttributesA(name);
    // Tested first: the failure value has the folder bit set as well.
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kNothing;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kFolder : PathKind::kFile;
}

}  // namespace quillet::platform
