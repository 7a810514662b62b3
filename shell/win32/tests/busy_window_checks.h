#pragma once

#include <string>

#include "shell/win32/tests/checks.h"

namespace quillet::driver {

// Starts quillet.exe and presses its buttons and checkboxes while a long run is
// under way, then closes it while one is: nothing is taken up meanwhile, and
// the close waits for the run's end.
void CheckBusyWindow(Checks& checks, const std::string& program, const std::string& workDir);

}  // namespace quillet::driver
