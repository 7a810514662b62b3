#pragma once

#include <functional>
#include <string>

#include "testing/temp_dir.h"

namespace quillet::testing {

// How one way of writing a file (the shared writer, the window, quillet-cli)
// came out; kNotApplicable when that way has no such run.
enum class WriteOutcome { kSucceeded, kFailed, kInconsistent, kNotApplicable };

// Whether the run makes its whole result, or fails half way through it as a
// decoder does at a bad byte, after some of the result was written.
enum class RunEnd { kWhole, kFailingHalfway };

// Writes `bytes` to the file `name` the way under test, and tells whether that
// way reported success or failure (kInconsistent when what it showed the user
// does not fit either). Runs in a child process of the test, possibly as
// another user.
using WriteFunction =
    std::function<WriteOutcome(const std::string& name, const std::string& bytes, RunEnd end)>;

// Writes to each of the special outputs of a real machine (links, hard links,
// pipes, devices, read-only files and folders, long names, a file-size limit,
// descriptors, extended attributes and ACLs, immutable and append-only files,
// a full disk, a bind-mounted file, a file system out of inodes, files of
// other users) through `write`, each in a fresh folder. Checks the outcome
// (replaced by rename, written in place, refused), what became of the files,
// and that no temporary file is left behind. Cases that need a mount say why
// they were skipped where the machine cannot mount.
void RunOutputCases(const WriteFunction& write);

// Runs `body` in a child process, as the unprivileged user nobody when the
// test runs as root (for whom no permission bit counts), and returns whether
// it returned true.
bool TrueAsUnprivilegedUser(const std::function<bool()>& body);

// Files whose reported size is not what they hold: /proc files report 0 bytes,
// /sys files a page.
struct SpecialInput {
    const char* path;
    // Whether two reads give the same bytes (a second read of /proc/cpuinfo
    // may show another clock speed).
    bool stable;
    // How the content starts.
    const char* start;
};
inline constexpr SpecialInput kSpecialInputs[] = {
    {"/proc/version", true, "Linux version"},
    {"/proc/cpuinfo", false, "processor"},
    {"/proc/self/status", false, "Name:"},
    {"/sys/class/net/lo/address", true, "00:00:00:00:00:00"},
};

// Checks that `got` is the content of `input`.
void ExpectContentOf(const SpecialInput& input, const std::string& got);

}  // namespace quillet::testing
