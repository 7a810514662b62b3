#pragma once

#include <string>

namespace quillet::platform {

// The system's own words for an error code of InputFile or SafeFileWriter,
// e.g. "Permission denied".
std::string SystemErrorText(int error);

// Whether the error says that no file of the name exists (ENOENT, or on
// Windows also a missing folder on the way or a name no file can have).
bool IsNoSuchFile(int error);

}  // namespace quillet::platform
