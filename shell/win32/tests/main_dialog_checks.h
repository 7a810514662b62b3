#pragma once

#include <string>

#include "shell/win32/tests/checks.h"

namespace quillet::driver {

// Starts quillet.exe and works its main dialog as a user would: start-up state,
// both mode switches, every kind of run to the box and to a file, the messages,
// dropped files, Escape, the file choosers, the About box and both ways out.
// `workDir` is an existing folder for the files the checks make (ends in '\').
void CheckMainDialog(Checks& checks, const std::string& program, const std::string& workDir);

}  // namespace quillet::driver
