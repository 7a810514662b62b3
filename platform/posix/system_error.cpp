#include "platform/system_error.h"

#include <cstring>

namespace quillet::platform {

std::string SystemErrorText(int error) {
    return std::strerror(error);
}

}  // namespace quillet::platform
