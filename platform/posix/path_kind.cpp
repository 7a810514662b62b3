#include "platform/path_kind.h"

#include <sys/stat.h>

namespace quillet::platform {

PathKind KindOfPath(const char* name) {
    struct stat info {};
    if (stat(name, &info) != 0) return PathKind::kNothing;
    return S_ISDIR(info.st_mode) ? PathKind::kFolder : PathKind::kFile;
}

}  // namespace quillet::platform
