#pragma once

#include <string>
#include <vector>

namespace quillet::testing {

// What one run of quillet-cli left behind.
struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built quillet-cli with `arguments`, standard input read from the
// file `stdinPath` (/dev/null when empty), and collects both output streams
// through files in `scratchFolder`.
CliRun RunCli(const std::vector<std::string>& arguments, const std::string& stdinPath,
              const std::string& scratchFolder);

// As RunCli, with standard input a pipe that the test fills with `input`, so
// the program reads it as it would read from another program.
CliRun RunCliOnPipe(const std::vector<std::string>& arguments, const std::string& input,
                    const std::string& scratchFolder);

// Starts quillet-cli with standard input from `stdinPath` and standard output
// into a pipe, whose reading end it returns through `readEnd`. Standard error
// goes to the test's own. Returns the child's id, or -1.
int StartCliIntoPipe(const std::vector<std::string>& arguments, const std::string& stdinPath,
                     int* readEnd);
// Starts quillet-cli with standard input a pipe whose writing end it returns
// through `writeEnd`, and both output streams thrown away. Returns the
// child's id, or -1.
int StartCliFromPipe(const std::vector<std::string>& arguments, int* writeEnd);
// Waits for a child and returns its exit code (-1 when it did not exit).
int WaitForExit(int child);

}  // namespace quillet::testing
