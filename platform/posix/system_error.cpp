#include "platform/system_error.h"

#include <cerrno>
#include <cstring>

namespace quillet::platform {

std::string SystemErrorText(int error) {
    return std::strerror(error);
}

bool IsNoSuchFile(int error) {
    return error == ENOENT;
}

}  // namespace quillet::platform
