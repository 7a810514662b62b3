/*
 * Makes a fresh folder with mkdtemp and deletes it with everything inside when the object is
 * destroyed. With kEveryone, the folder goes under a parent that all users can pass through and is
 * opened to mode 0755. If creation fails, path_ stays empty and the destructor removes nothing.
 * The helpers build paths inside the folder, list what it holds directly, and write or read whole
 * files in binary.
 */
#include "testing/temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace quillet::testing {

namespace {

// Whether every folder from the root down to `folder` lets any user through.
bool EveryoneCanReach(const std::filesystem::path& folder) {
    std::filesystem::path walked;
    // Each growing prefix, such as /, /home and /home/u, must have the others-execute bit.
    for (const auto& part : std::filesystem::absolute(folder)) {
        walked /= part;
        struct stat status;
        if (stat(walked.c_str(), &status) != 0 || (status.st_mode & S_IXOTH) == 0) return false;
    }
    return true;
}

}  // namespace

TempDir::TempDir(Reach reach) {
    std::filesystem::path parent = std::filesystem::temp_directory_path();
    // Only $TMPDIR is checked; /tmp is taken without testing it.
    if (reach == Reach::kEveryone && !EveryoneCanReach(parent)) parent = "/tmp";
    std::string pattern = (parent / "quillet-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place and creates the folder with mode 0700, which is why
    // kEveryone needs the chmod below.
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot create a temporary folder from " << pattern;
        return;
    }
    path_ = pattern;
    if (reach == Reach::kEveryone) chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
    if (path_.empty()) return;
    std::error_code ignored;
    // Tests may leave unreadable files or folders behind; make them removable.
    std::filesystem::recursive_directory_iterator entry(path_, ignored), end;
    while (!ignored && entry != end) {
        // Owner rights are added before increment, which may then descend into this folder.
        std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        entry.increment(ignored);
    }
    std::filesystem::remove_all(path_, ignored);
}

std::set<std::string> TempDir::Entries() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string TempDir::File(const std::string& name) const {
    return path_ + "/" + name;
}

std::string TempDir::Write(const std::string& name, const std::string& bytes) const {
    std::string filePath = File(name);
    std::ofstream out(filePath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) ADD_FAILURE() << "cannot write " << filePath;
    return filePath;
}

bool TempDir::Read(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // An empty file still returns true, with `bytes` left empty.
    return !in.bad();
}

}  // namespace quillet::testing
