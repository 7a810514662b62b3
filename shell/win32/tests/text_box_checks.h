#pragma once

#include <string>

#include "shell/win32/tests/checks.h"

namespace quillet::driver {

// Starts quillet.exe and works its two text boxes with large and foreign text:
// a long paste taken whole, Ctrl+A in both boxes, a large result copied back
// out byte for byte, UTF-8 and GBK results shown and copied.
void CheckTextBoxes(Checks& checks, const std::string& program, const std::string& workDir);

}  // namespace quillet::driver
