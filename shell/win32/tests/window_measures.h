#pragma once

#include <string>

namespace quillet::driver {

// Times large runs on the real window of quillet.exe and prints a table: each
// run's time, the longest wait for an answer to WM_NULL meanwhile, and the
// program's peak memory. Figures only; nothing is judged.
void MeasureWindow(const std::string& program, const std::string& workDir);

}  // namespace quillet::driver
