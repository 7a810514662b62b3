#pragma once

#include <string>

namespace quillet::platform {

// The system's own words for an error code of InputFile or SafeFileWriter,
// e.g. "Permission denied".
std::string SystemErrorText(int error);

}  // namespace quillet::platform
