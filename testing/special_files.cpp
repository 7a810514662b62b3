#include "testing/special_files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

namespace quillet::testing {
namespace {

constexpr char kNewBytes[] = "new content";
constexpr char kOldBytes[] = "the old content, which must survive a failure";
constexpr uid_t kNobody = 65534;

struct OutputCase {
    const char* label;
    // Prepares the folder and returns the name to write to.
    std::function<std::string(const TempDir&)> prepare;
    bool succeeds;
    // Checks what became of the files.
    std::function<void(const TempDir&)> check;
    bool asNobody = false;
    rlim_t fileSizeLimit = RLIM_INFINITY;
    bool needsRoot = false;
};

std::string Content(const std::string& path) {
    std::string bytes;
    return TempDir::Read(path, &bytes) ? bytes : "<unreadable>";
}

struct stat StatusOf(const std::string& path) {
    struct stat status = {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return status;
}

std::set<std::string> Entries(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

gid_t AdmGroup() {
    struct group* adm = getgrnam("adm");
    return adm != nullptr ? adm->gr_gid : 4;
}

// The reading end of the pipe of "pipe with a reader", opened before the write.
int pipeReader = -1;

std::vector<OutputCase> Cases() {
    return {
        {"new file", [](const TempDir& d) { return d.File("out"); }, true,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             EXPECT_EQ(StatusOf(d.File("out")).st_mode & 07777, 0644u);
         }},
        {"existing file keeps its permission bits",
         [](const TempDir& d) {
             chmod(d.Write("out", kOldBytes).c_str(), 0640);
             return d.File("out");
         },
         true,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             EXPECT_EQ(StatusOf(d.File("out")).st_mode & 07777, 0640u);
         }},
        {"existing file keeps its owner and group",
         [](const TempDir& d) {
             const std::string out = d.Write("out", kOldBytes);
             EXPECT_EQ(chown(out.c_str(), kNobody, AdmGroup()), 0);
             chmod(out.c_str(), 0640);
             return out;
         },
         true,
         [](const TempDir& d) {
             struct stat status = StatusOf(d.File("out"));
             EXPECT_EQ(Content(d.File("out")), kNewBytes);
             EXPECT_EQ(status.st_uid, kNobody);
             EXPECT_EQ(status.st_gid, AdmGroup());
             EXPECT_EQ(status.st_mode & 07777, 0640u);
         },
         false, RLIM_INFINITY, true},
        {"link to a file writes the file",
         [](const TempDir& d) {
             d.Write("real", kOldBytes);
             symlink("real", d.File("link").c_str());
             return d.File("link");
         },
         true,
         [](const TempDir& d) {
             EXPECT_TRUE(std::filesystem::is_symlink(d.File("link")));
             EXPECT_EQ(Content(d.File("real")), kNewBytes);
         }},
        {"dangling link creates its target",
         [](const TempDir& d) {
             symlink("made", d.File("link").c_str());
             return d.File("link");
         },
         true,
         [](const TempDir& d) {
             EXPECT_TRUE(std::filesystem::is_symlink(d.File("link")));
             EXPECT_EQ(Content(d.File("made")), kNewBytes);
         }},
        {"link loop",
         [](const TempDir& d) {
             symlink("a", d.File("b").c_str());
             symlink("b", d.File("a").c_str());
             return d.File("a");
         },
         false,
         [](const TempDir& d) {
             EXPECT_EQ(Entries(d), (std::set<std::string>{"a", "b"}));
         }},
        {"hard-linked file is written in place",
         [](const TempDir& d) {
             link(d.Write("out", kOldBytes).c_str(), d.File("other").c_str());
             return d.File("out");
         },
         true,
         [](const TempDir& d) {
             EXPECT_EQ(Content(d.File("other")), kNewBytes);
             EXPECT_EQ(StatusOf(d.File("out")).st_ino, StatusOf(d.File("other")).st_ino);
         }},
        {"pipe without a reader",
         [](const TempDir& d) {
             mkfifo(d.File("fifo").c_str(), 0600);
             return d.File("fifo");
         },
         false, [](const TempDir&) {}},
        {"pipe with a reader",
         [](const TempDir& d) {
             mkfifo(d.File("fifo").c_str(), 0600);
             pipeReader = open(d.File("fifo").c_str(), O_RDONLY | O_NONBLOCK);
             return d.File("fifo");
         },
         true,
         [](const TempDir&) {
             char got[64] = "";
             ssize_t length = read(pipeReader, got, sizeof got);
             EXPECT_EQ(std::string(got, length > 0 ? length : 0), kNewBytes);
             close(pipeReader);
         }},
        {"full disk (/dev/full)", [](const TempDir&) { return std::string("/dev/full"); }, false,
         [](const TempDir&) {}},
        {"folder",
         [](const TempDir& d) {
             mkdir(d.File("sub").c_str(), 0755);
             return d.File("sub");
         },
         false, [](const TempDir& d) { EXPECT_TRUE(std::filesystem::is_empty(d.File("sub"))); }},
        {"missing folder", [](const TempDir& d) { return d.File("missing/out"); }, false,
         [](const TempDir& d) { EXPECT_TRUE(Entries(d).empty()); }},
        {"longest name the file system takes",
         [](const TempDir& d) { return d.File(std::string(255, 'n')); }, true,
         [](const TempDir& d) { EXPECT_EQ(Content(d.File(std::string(255, 'n'))), kNewBytes); }},
        {"name longer than the file system takes",
         [](const TempDir& d) { return d.File(std::string(256, 'n')); }, false,
         [](const TempDir& d) { EXPECT_TRUE(Entries(d).empty()); }},
        {"file-size limit (SIGXFSZ)", [](const TempDir& d) { return d.Write("out", kOldBytes); },
         false, [](const TempDir& d) { EXPECT_EQ(Content(d.File("out")), kOldBytes); }, false, 4},
        {"read-only file",
         [](const TempDir& d) {
             chmod(d.Write("out", kOldBytes).c_str(), 0444);
             chmod(d.path().c_str(), 0777);
             return d.File("out");
         },
         false, [](const TempDir& d) { EXPECT_EQ(Content(d.File("out")), kOldBytes); }, true},
        {"writable file in a read-only folder is written in place",
         [](const TempDir& d) {
             chmod(d.Write("out", kOldBytes).c_str(), 0666);
             chmod(d.path().c_str(), 0555);
             return d.File("out");
         },
         true, [](const TempDir& d) { EXPECT_EQ(Content(d.File("out")), kNewBytes); }, true},
        {"new file in a read-only folder",
         [](const TempDir& d) {
             chmod(d.path().c_str(), 0555);
             return d.File("out");
         },
         false, [](const TempDir& d) { EXPECT_TRUE(Entries(d).empty()); }, true},
    };
}

// Runs the write in a child, as nobody or under a file-size limit where the
// case asks, and returns its outcome.
WriteOutcome WriteInChild(const OutputCase& c, const WriteFunction& write,
                          const std::string& name) {
    pid_t child = fork();
    if (child == 0) {
        // A write that waits for ever (a pipe without a reader) fails the case
        // rather than the whole run.
        alarm(20);
        if (c.fileSizeLimit != RLIM_INFINITY) {
            struct rlimit limit = {c.fileSizeLimit, c.fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (c.asNobody &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            _exit(3);
        }
        _exit(static_cast<int>(write(name, kNewBytes)));
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "the writing process died of signal " << WTERMSIG(status);
        return WriteOutcome::kInconsistent;
    }
    if (WEXITSTATUS(status) == 3) ADD_FAILURE() << "cannot become nobody";
    return static_cast<WriteOutcome>(WEXITSTATUS(status));
}

}  // namespace

void RunOutputCases(const WriteFunction& write) {
    for (const OutputCase& c : Cases()) {
        SCOPED_TRACE(c.label);
        if ((c.asNobody || c.needsRoot) && geteuid() != 0) continue;
        TempDir dir;
        mode_t oldMask = umask(022);
        const std::string name = c.prepare(dir);
        WriteOutcome outcome = WriteInChild(c, write, name);
        umask(oldMask);
        EXPECT_EQ(outcome, c.succeeds ? WriteOutcome::kSucceeded : WriteOutcome::kFailed);
        chmod(dir.path().c_str(), 0700);
        c.check(dir);
        for (const std::string& entry : Entries(dir)) {
            EXPECT_EQ(entry.rfind(".quillet-", 0), std::string::npos) << "left behind: " << entry;
        }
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
