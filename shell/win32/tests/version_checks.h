#pragma once

#include <string>

#include "shell/win32/tests/checks.h"

namespace quillet::driver {

// Reads the version record of the program at `path`, as a file's properties
// show it, and compares it with the version this build was made for.
void CheckVersionRecord(Checks& checks, const std::string& path);

}  // namespace quillet::driver
