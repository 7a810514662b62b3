#include "testing/special_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <vector>

#include "testing/mounts.h"

namespace quillet::testing {
namespace {

constexpr char kNewBytes[] = "new content";
constexpr char kOldBytes[] = "the old content, which must survive a failure";
constexpr uid_t kNobody = 65534;
// A user with no name and no files of its own, other than nobody.
constexpr uid_t kAnotherUser = 4242;
// The number a descriptor handed to the writer gets; high, out of the way of
// those the test and the program open.
constexpr int kHandedDescriptor = 57;
constexpr char kHandedName[] = "/dev/fd/57";
// The result of the full-disk case: as large as the file it replaces, so that
// it would fit in that file's place but not beside it.
constexpr size_t kLargeSize = size_t{256} << 10;

// What the case expects of the write.
enum class Expect {
    // A new file took the target's name: a new inode.
    kRenamed,
    // The target itself holds the result: the same inode as before.
    kInPlace,
    // A failure reported, the target as it was.
    kRefused,
};

struct OutputCase {
    const char* label;
    // Prepares the folder and returns the name to write to, or "" with
    // skipReason set when the machine cannot give the case.
    std::function<std::string(const TempDir&)> prepare;
    Expect expect;
    // Checks what became of the files.
    std::function<void(const TempDir&)> check;
    // The file (in the case's folder) whose inode tells a rename from a write
    // in place; none for pipes and devices.
    const char* target = nullptr;
    // The user the write runs as; 0 for the test's own.
    uid_t runAs = 0;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool needsRoot = false;
    RunEnd end = RunEnd::kWhole;
    // The size of the result when not kNewBytes.
    size_t newSize = 0;
};

std::string skipReason;

std::string Content(const std::string& path) {
    std::string bytes;
    return TempDir::Read(path, &bytes) ? bytes : "<unreadable>";
}

std::string LargeBytes() {
    std::string bytes(kLargeSize, '\0');
    for (size_t at = 0; at < bytes.size(); ++at) bytes[at] = static_cast<char>(at * 131 >> 3);
    return bytes;
}

struct stat StatusOf(const std::string& path) {
    struct stat status = {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::set<std::string> Entries(const TempDir& dir) {
    return Entries(dir.path());
}

gid_t AdmGroup() {
    struct group* adm = getgrnam("adm");
    return adm != nullptr ? adm->gr_gid : 4;
}

// The value of an extended attribute, or "<none>".
std::string AttributeOf(const std::string& path, const char* name) {
    char value[4096];
    ssize_t length = getxattr(path.c_str(), name, value, sizeof value);
    return length < 0 ? "<none>" : std::string(value, static_cast<size_t>(length));
}

// Runs a command of the acl and e2fsprogs tools on a prepared file; false with
// skipReason set when it is missing here.
bool Tool(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    skipReason = "\"" + command + "\" failed (missing tool?)";
    return false;
}

// An ext4 file system on d/mnt with the old file "out" in it.
std::string OldFileOnExt4(const TempDir& d, int megabytes = 4) {
    mkdir(d.File("mnt").c_str(), 0755);
    if (!MountExt4(d.File("image"), d.File("mnt"), megabytes, "", &skipReason)) return "";
    return d.Write("mnt/out", kOldBytes);
}

// Opens `path` (or, when unlinked, a file that loses its name) at the
// descriptor number handed to the writer, which the writing child inherits.
std::string HandDescriptor(const std::string& path, int flags, bool unlinked) {
    int file = open(path.c_str(), flags | O_CREAT, 0644);
    EXPECT_GE(file, 0) << path;
    dup2(file, kHandedDescriptor);
    close(file);
    if (unlinked) unlink(path.c_str());
    return kHandedName;
}

std::string HandedContent() {
    char got[256] = "";
    ssize_t length = pread(kHandedDescriptor, got, sizeof got, 0);
    close(kHandedDescriptor);
    return std::string(got, length > 0 ? static_cast<size_t>(length) : 0);
}

// The reading end of the pipe of "pipe with a reader", opened before the write.
int pipeReader = -1;
// Attributes of the target before the write, for the cases that keep them.
std::string attributeBefore;

std::vector<OutputCase> Cases() {
    return {
        {"new file", [](const TempDir& d) { return d.File("out"); }, Expect::kRenamed,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             EXPECT_EQ(StatusOf(d.File("out")).st_mode & 07777, 0644u);
         },
         "out"},
        {"existing file keeps its permission bits",
         [](const TempDir& d) {
             chmod(d.Write("out", kOldBytes).c_str(), 0640);
             return d.File("out");
         },
         Expect::kRenamed,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             EXPECT_EQ(StatusOf(d.File("out")).st_mode & 07777, 0640u);
         },
         "out"},
        {"existing file keeps its owner and group",
         [](const TempDir& d) {
             const std::string out = d.Write("out", kOldBytes);
             EXPECT_EQ(chown(out.c_str(), kNobody, AdmGroup()), 0);
             chmod(out.c_str(), 0640);
             return out;
         },
         Expect::kRenamed,
         [](const TempDir& d) {
             struct stat status = StatusOf(d.File("out"));
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             EXPECT_EQ(status.st_uid, kNobody);
             EXPECT_EQ(status.st_gid, AdmGroup());
             EXPECT_EQ(status.st_mode & 07777, 0640u);
         },
         "out", 0, RLIM_INFINITY, true},
        {"link to a file writes the file",
         [](const TempDir& d) {
             d.Write("real", kOldBytes);
             symlink("real", d.File("link").c_str());
             return d.File("link");
         },
         Expect::kRenamed,
         [](const TempDir& d) {
             EXPECT_TRUE(std::filesystem::is_symlink(d.File("link")));
             EXPECT_EQ(Content(d.File("real")), kNewBytes);
         },
         "real"},
        {"dangling link creates its target",
         [](const TempDir& d) {
             symlink("made", d.File("link").c_str());
             return d.File("link");
         },
         Expect::kRenamed,
         [](const TempDir& d) {
             EXPECT_TRUE(std::filesystem::is_symlink(d.File("link")));
             EXPECT_EQ(Content(d.File("made")), kNewBytes);
         },
         "made"},
        {"link loop",
         [](const TempDir& d) {
             symlink("a", d.File("b").c_str());
             symlink("b", d.File("a").c_str());
             return d.File("a");
         },
         Expect::kRefused,
         [](const TempDir& d) {
             EXPECT_EQ(Entries(d), (std::set<std::string>{"a", "b"}));
         }},
        {"hard-linked file is written in place",
         [](const TempDir& d) {
             link(d.Write("out", kOldBytes).c_str(), d.File("other").c_str());
             return d.File("out");
         },
         Expect::kInPlace,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("other")), kNewBytes);
             EXPECT_EQ(StatusOf(d.File("out")).st_ino, StatusOf(d.File("other")).st_ino);
         },
         "out"},
        {"hard-linked file, the run failing half way",
         [](const TempDir& d) {
             link(d.Write("out", kOldBytes).c_str(), d.File("other").c_str());
             return d.File("out");
         },
         Expect::kRefused,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("out")), kOldBytes);
             EXPECT_EQ(Entries(d), (std::set<std::string>{"out", "other"}));
         },
         "out", 0, RLIM_INFINITY, false, RunEnd::kFailingHalfway},
        {"file, the run failing half way",
         [](const TempDir& d) { return d.Write("out", kOldBytes); }, Expect::kRefused,
         [](const TempDir& d) { EXPECT_EQ(Content(d.File("out")), kOldBytes); }, "out", 0,
         RLIM_INFINITY, false, RunEnd::kFailingHalfway},
        {"pipe without a reader",
         [](const TempDir& d) {
             mkfifo(d.File("fifo").c_str(), 0600);
             return d.File("fifo");
         },
         Expect::kRefused, [](const TempDir&) {}},
        {"pipe with a reader",
         [](const TempDir& d) {
             mkfifo(d.File("fifo").c_str(), 0600);
             pipeReader = open(d.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
             return d.File("fifo");
         },
         Expect::kInPlace,
         [](const TempDir&) {
             char got[64] = "";
             ssize_t length = read(pipeReader, got, sizeof got);
             EXPECT_EQ(std::string(got, length > 0 ? length : 0), kNewBytes);
             close(pipeReader);
         }},
        {"full disk (/dev/full)", [](const TempDir&) { return std::string("/dev/full"); },
         Expect::kRefused, [](const TempDir&) {}},
        {"descriptor open for appending (/dev/fd/N)",
         [](const TempDir& d) {
             d.Write("log", "earlier lines\n");
             return HandDescriptor(d.File("log"), O_WRONLY | O_APPEND, false);
         },
         Expect::kInPlace,
         [](const TempDir& d) {
             close(kHandedDescriptor);
             EXPECT_EQ(Content(d.File("log")), std::string("earlier lines\n") + kNewBytes);
             EXPECT_EQ(Entries(d), (std::set<std::string>{"log"}));
         },
         "log"},
        {"descriptor of a deleted file",
         [](const TempDir& d) { return HandDescriptor(d.File("del"), O_RDWR, true); },
         Expect::kInPlace,
         [](const TempDir& d) {
             EXPECT_EQ(HandedContent(), kNewBytes);
             EXPECT_TRUE(Entries(d).empty());
         }},
        {"descriptor that is not open", [](const TempDir&) { return std::string(kHandedName); },
         Expect::kRefused, [](const TempDir& d) { EXPECT_TRUE(Entries(d).empty()); }},
        {"folder",
         [](const TempDir& d) {
             mkdir(d.File("sub").c_str(), 0755);
             return d.File("sub");
         },
         Expect::kRefused,
         [](const TempDir& d) { EXPECT_TRUE(std::filesystem::is_empty(d.File("sub"))); }},
        {"missing folder", [](const TempDir& d) { return d.File("missing/out"); }, Expect::kRefused,
         [](const TempDir& d) { EXPECT_TRUE(Entries(d).empty()); }},
        {"longest name the file system takes",
         [](const TempDir& d) { return d.File(std::string(255, 'n')); }, Expect::kRenamed,
         [](const TempDir& d) { EXPECT_EQ(Content(d.File(std::string(255, 'n'))), kNewBytes); }},
        {"name longer than the file system takes",
         [](const TempDir& d) { return d.File(std::string(256, 'n')); }, Expect::kRefused,
         [](const TempDir& d) { EXPECT_TRUE(Entries(d).empty()); }},
        {"file-size limit (SIGXFSZ)", [](const TempDir& d) { return d.Write("out", kOldBytes); },
         Expect::kRefused, [](const TempDir& d) { EXPECT_EQ(Content(d.File("out")), kOldBytes); },
         "out", 0, 4},
        {"read-only file",
         [](const TempDir& d) {
             chmod(d.Write("out", kOldBytes).c_str(), 0444);
             chmod(d.path().c_str(), 0777);
             return d.File("out");
         },
         Expect::kRefused, [](const TempDir& d) { EXPECT_EQ(Content(d.File("out")), kOldBytes); },
         "out", kNobody},
        {"writable file in a read-only folder",
         [](const TempDir& d) {
             chmod(d.Write("out", kOldBytes).c_str(), 0666);
             chmod(d.path().c_str(), 0555);
             return d.File("out");
         },
         Expect::kInPlace,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             EXPECT_EQ(Entries(d), (std::set<std::string>{"out"}));
         },
         "out", kNobody},
        {"new file in a read-only folder",
         [](const TempDir& d) {
             chmod(d.path().c_str(), 0555);
             return d.File("out");
         },
         Expect::kRefused, [](const TempDir& d) { EXPECT_TRUE(Entries(d).empty()); }, nullptr,
         kNobody},
        {"another user's file, mode 666, keeps its owner",
         [](const TempDir& d) {
             const std::string out = d.Write("out", kOldBytes);
             EXPECT_EQ(chown(out.c_str(), kNobody, kNobody), 0);
             chmod(out.c_str(), 0666);
             chmod(d.path().c_str(), 0777);
             return out;
         },
         Expect::kInPlace,
         [](const TempDir& d) {
             struct stat status = StatusOf(d.File("out"));
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             EXPECT_EQ(status.st_uid, kNobody);
             EXPECT_EQ(status.st_mode & 07777, 0666u);
             EXPECT_EQ(Entries(d), (std::set<std::string>{"out"}));
         },
         "out", kAnotherUser},
        {"another user's file, mode 666, in a sticky folder",
         [](const TempDir& d) {
             chmod(d.Write("out", kOldBytes).c_str(), 0666);
             chmod(d.path().c_str(), 01777);
             return d.File("out");
         },
         Expect::kInPlace,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             EXPECT_EQ(StatusOf(d.File("out")).st_uid, 0u);
             EXPECT_EQ(Entries(d), (std::set<std::string>{"out"}));
         },
         "out", kNobody},
        {"extended attributes are kept",
         [](const TempDir& d) {
             const std::string out = OldFileOnExt4(d);
             if (out.empty()) return out;
             EXPECT_EQ(setxattr(out.c_str(), "user.origin", "mail", 4, 0), 0);
             return out;
         },
         Expect::kRenamed,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("mnt/out")), kNewBytes);
             EXPECT_EQ(AttributeOf(d.File("mnt/out"), "user.origin"), "mail");
         },
         "mnt/out", 0, RLIM_INFINITY, true},
        {"an ACL that denies a user is kept",
         [](const TempDir& d) {
             const std::string out = OldFileOnExt4(d);
             if (out.empty() || !Tool("setfacl -m u:nobody:---,g::r,o::r " + out))
                 return std::string();
             attributeBefore = AttributeOf(out, "system.posix_acl_access");
             return out;
         },
         Expect::kRenamed,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("mnt/out")), kNewBytes);
             EXPECT_NE(attributeBefore, "<none>");
             EXPECT_EQ(AttributeOf(d.File("mnt/out"), "system.posix_acl_access"), attributeBefore);
         },
         "mnt/out", 0, RLIM_INFINITY, true},
        {"immutable file (chattr +i)",
         [](const TempDir& d) {
             const std::string out = OldFileOnExt4(d);
             return out.empty() || !Tool("chattr +i " + out) ? std::string() : out;
         },
         Expect::kRefused,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("mnt/out")), kOldBytes);
             Tool("chattr -i " + d.File("mnt/out"));
         },
         "mnt/out", 0, RLIM_INFINITY, true},
        {"append-only file (chattr +a)",
         [](const TempDir& d) {
             const std::string out = OldFileOnExt4(d);
             return out.empty() || !Tool("chattr +a " + out) ? std::string() : out;
         },
         Expect::kRefused,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("mnt/out")), kOldBytes);
             Tool("chattr -a " + d.File("mnt/out"));
         },
         "mnt/out", 0, RLIM_INFINITY, true},
        {"disk with room for the new content but not for old and new",
         [](const TempDir& d) {
             mkdir(d.File("mnt").c_str(), 0755);
             if (!MountExt4(d.File("image"), d.File("mnt"), 4, "", &skipReason))
                 return std::string();
             const std::string out = d.Write("mnt/out", LargeBytes());
             const int filler = open(d.File("mnt/filler").c_str(), O_WRONLY | O_CREAT, 0644);
             struct statvfs space = {};
             fsync(filler);
             sync();
             fstatvfs(filler, &space);
             const off_t free = static_cast<off_t>(space.f_bavail * space.f_frsize);
             EXPECT_EQ(posix_fallocate(filler, 0, free - static_cast<off_t>(kLargeSize / 2)), 0);
             close(filler);
             return out;
         },
         Expect::kRefused,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("mnt/out")), LargeBytes());
             EXPECT_EQ(Entries(d.File("mnt")),
                       (std::set<std::string>{"filler", "lost+found", "out"}));
         },
         "mnt/out", 0, RLIM_INFINITY, true, RunEnd::kWhole, kLargeSize},
        {"bind-mounted file (rename gives EBUSY)",
         [](const TempDir& d) {
             const std::string out = d.Write("out", kOldBytes);
             d.Write("source", kOldBytes);
             return BindMount(d.File("source"), out, &skipReason) ? out : std::string();
         },
         Expect::kInPlace,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             UnmountAllUnder(d.path());
             EXPECT_EQ(Content(d.File("source")), kNewBytes);
             EXPECT_EQ(Content(d.File("out")), kOldBytes);
         },
         "out", 0, RLIM_INFINITY, true},
        {"file system out of inodes",
         [](const TempDir& d) {
             mkdir(d.File("mnt").c_str(), 0755);
             if (!MountTmpfs(d.File("mnt"), "size=1m,nr_inodes=4", &skipReason))
                 return std::string();
             const std::string out = d.Write("mnt/out", kOldBytes);
             for (int n = 0; n < 8; ++n) {
                 const int file =
                     open(d.File("mnt/" + std::to_string(n)).c_str(), O_WRONLY | O_CREAT, 0644);
                 if (file < 0) break;
                 close(file);
             }
             EXPECT_LT(open(d.File("mnt/more").c_str(), O_WRONLY | O_CREAT, 0644), 0);
             return out;
         },
         Expect::kInPlace,
         [](const TempDir& d) { EXPECT_EQ(Content(d.File("mnt/out")), kNewBytes); }, "mnt/out", 0,
         RLIM_INFINITY, true},
    };
}

// Runs the write in a child, as another user or under a file-size limit where
// the case asks, and returns its outcome.
WriteOutcome WriteInChild(const OutputCase& c, const WriteFunction& write, const std::string& name,
                          const std::string& folder) {
    pid_t child = fork();
    if (child == 0) {
        // A write that waits for ever (a pipe without a reader) fails the case
        // rather than the whole run.
        alarm(20);
        if (c.fileSizeLimit != RLIM_INFINITY) {
            struct rlimit limit = {c.fileSizeLimit, c.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (c.runAs != 0 &&
            (setgroups(0, nullptr) != 0 || setgid(c.runAs) != 0 || setuid(c.runAs) != 0)) {
            _exit(10);
        }
        if (access(folder.c_str(), X_OK) != 0) _exit(11);
        const std::string bytes = c.newSize != 0 ? LargeBytes() : kNewBytes;
        _exit(static_cast<int>(write(name, bytes, c.end)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "the writing process died of signal " << WTERMSIG(status);
        return WriteOutcome::kInconsistent;
    }
    if (WEXITSTATUS(status) == 10) ADD_FAILURE() << "cannot become user " << c.runAs;
    if (WEXITSTATUS(status) == 11) {
        ADD_FAILURE() << "user " << c.runAs << " cannot reach " << folder;
    }
    return static_cast<WriteOutcome>(WEXITSTATUS(status));
}

ino_t InodeOf(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

const char* Named(Expect expect) {
    switch (expect) {
        case Expect::kRenamed:
            return "replaced by rename";
        case Expect::kInPlace:
            return "written in place";
        case Expect::kRefused:
            return "refused";
    }
    return "";
}

}  // namespace

void RunOutputCases(const WriteFunction& write) {
    for (const OutputCase& c : Cases()) {
        SCOPED_TRACE(std::string(c.label) + ": " + Named(c.expect));
        if ((c.runAs != 0 || c.needsRoot) && geteuid() != 0) continue;
        // Another user must reach the folder, wherever the test runs from.
        TempDir dir(c.runAs != 0 ? TempDir::Reach::kEveryone : TempDir::Reach::kOwner);
        mode_t oldMask = umask(022);
        skipReason.clear();
        const std::string name = c.prepare(dir);
        if (name.empty()) {
            umask(oldMask);
            std::cout << "[  SKIPPED ] " << c.label << ": " << skipReason << std::endl;
            UnmountAllUnder(dir.path());
            continue;
        }
        const std::string target = c.target != nullptr ? dir.File(c.target) : "";
        const ino_t before = c.target != nullptr ? InodeOf(target) : 0;
        WriteOutcome outcome = WriteInChild(c, write, name, dir.path());
        umask(oldMask);
        if (outcome == WriteOutcome::kNotApplicable) {
            UnmountAllUnder(dir.path());
            continue;
        }
        EXPECT_EQ(outcome,
                  c.expect == Expect::kRefused ? WriteOutcome::kFailed : WriteOutcome::kSucceeded);
        chmod(dir.path().c_str(), 0700);
        if (c.target != nullptr) {
            const ino_t after = InodeOf(target);
            switch (c.expect) {
                case Expect::kRenamed:
                    EXPECT_NE(after, 0u);
                    EXPECT_NE(after, before) << "the target was not replaced";
                    break;
                case Expect::kInPlace:
                    EXPECT_EQ(after, before) << "the target was replaced, not written";
                    break;
                case Expect::kRefused:
                    EXPECT_EQ(after, before);
                    break;
            }
        }
        c.check(dir);
        for (const std::string& entry : Entries(dir)) {
            EXPECT_EQ(entry.rfind(".quillet-", 0), std::string::npos) << "left behind: " << entry;
        }
        if (std::filesystem::is_directory(dir.File("mnt"))) {
            for (const std::string& entry : Entries(dir.File("mnt"))) {
                EXPECT_EQ(entry.rfind(".quillet-", 0), std::string::npos)
                    << "left behind: " << entry;
            }
        }
        UnmountAllUnder(dir.path());
    }
}

bool TrueAsUnprivilegedUser(const std::function<bool()>& body) {
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(2);
        }
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ExpectContentOf(const SpecialInput& input, const std::string& got) {
    SCOPED_TRACE(input.path);
    EXPECT_EQ(got.rfind(input.start, 0), 0u) << got.substr(0, 80);
    if (!input.stable) return;
    std::ifstream file(input.path, std::ios::binary);
    std::string expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, expected);
}

}  // namespace quillet::testing
