#pragma once

#include <functional>
#include <string>

#include "front/tests/temp_dir.h"

namespace quillet::testing {

// How one way of writing a file (the shared writer, the window, quillet-cli)
// came out.
enum class WriteOutcome { kSucceeded, kFailed, kInconsistent };

// Writes `bytes` to the file `name` the way under test, and tells whether that
// way reported success or failure (kInconsistent when what it showed the user
// does not fit either). Runs in a child process of the test.
using WriteFunction =
    std::function<WriteOutcome(const std::string& name, const std::string& bytes)>;

// Writes to each of the special outputs of a real machine (links, hard links,
// pipes, devices, read-only files and folders, long names, a file-size limit)
// through `write`, each in a fresh folder, and checks the outcome, what became
// of the files, and that no temporary file is left behind.
void RunOutputCases(const WriteFunction& write);

}  // namespace quillet::testing
