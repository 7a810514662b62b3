#pragma once

#include <set>
#include <string>

namespace quillet::testing {

// A fresh folder under the system's temporary directory, removed with all it
// holds when the object goes away.
class TempDir {
public:
    enum class Reach {
        // Under the system's temporary directory ($TMPDIR), which may be the
        // test user's own.
        kOwner,
        // Where every user can reach it, and open to all (mode 0755), for
        // tests that run something as another user: under $TMPDIR when each
        // folder on the way lets everyone through, else under /tmp.
        kEveryone,
    };
    explicit TempDir(Reach reach = Reach::kOwner);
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
