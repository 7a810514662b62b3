#pragma once

#include <string>

namespace quillet::driver {

// Times large runs on the real window of quillet.exe and prints a table: each
// run's time, the longest wait for an answer to WM_NULL meanwhile, and the
// program's peak memory. Figures only; nothing is judged.
void MeasureWindow(const std::string& program, const std::string& workDir);

// Starts quillet.exe with a 10 MB Base64 result in its box, scrolled down and
// partly selected, and leaves it so for a picture until it ends, at most two
// minutes.
void ShowLargeResult(const std::string& program, const std::string& workDir);

}  // namespace quillet::driver
