#pragma once

#include <cstddef>
#include <string>

namespace quillet::cli {

// Where a run's result goes: standard output, or a named file that appears
// (or changes) only when the whole result has been written. A regular file is
// written under a temporary name in its own folder and renamed over the target
// by Commit, so a failed run leaves the target as it was and no partial file
// behind. Anything else that already exists under the name (a device, a pipe)
// is written in place, since it cannot be replaced by a rename.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary file of a run that did not commit.
    ~OutputFile();

    // Opens standard output when `name` is null. False when the file cannot be
    // created.
    bool Open(const char* name);
    bool Write(const unsigned char* data, size_t size);
    // Closes the file and moves it into place. False when that fails; the
    // temporary file is then gone too.
    bool Commit();

private:
    void Abandon();

    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    // Empty unless a temporary file stands in for the target.
    std::string temporaryName_;
    std::string targetName_;
};

}  // namespace quillet::cli
