#pragma once

#include <set>
#include <string>

namespace quillet::testing {

// A fresh folder under the system's temporary directory, removed with all it
// holds when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of `name` inside the folder.
    std::string File(const std::string& name) const;

    // The names of what the folder holds, to show what a run left behind.
    std::set<std::string> Entries() const;

    // Writes `bytes` to `name` inside the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // Reads the whole file at `path` into `bytes`; false when it cannot.
    static bool Read(const std::string& path, std::string* bytes);

private:
    std::string path_;
};

}  // namespace quillet::testing
