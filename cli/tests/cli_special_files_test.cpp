// quillet-cli with the files and failures of real machines: files whose size
// is not their content, inputs cut short while read, standard streams named
// as the output or closed, and every special output of the shared writer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "cli/descriptor_io.h"
#include "cli/tests/cli_runner.h"
#include "codec/base64.h"
#include "front/messages.h"
#include "testing/mounts.h"
#include "testing/special_files.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace quillet::testing {
namespace {

std::string WithName(const char* format, const std::string& name) {
    std::string text(format);
    return text.replace(text.find("%s"), 2, name);
}

std::string Base64Decoded(const std::string& text) {
    int32_t length = 0;
    OwnedByteBuffer block(Base64DecodeAlloc(reinterpret_cast<const unsigned char*>(text.data()),
                                            static_cast<int32_t>(text.size()), &length));
    return block ? std::string(reinterpret_cast<const char*>(block.get()), length) : "<bad>";
}

constexpr char kAsNobody[] = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// Runs a shell command line and returns its exit code.
int Shell(const std::string& command) {
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A copy of the program where every user can start it, for the runs as
// another user: the build tree may sit in a folder only its owner can enter
// (/root, a mktemp -d folder, a package build).
class ProgramCopy {
public:
    ProgramCopy() : dir_(TempDir::Reach::kEveryone), path_(dir_.File("quillet-cli")) {
        std::error_code failed;
        std::filesystem::copy_file(QUILLET_CLI_PATH, path_, failed);
        if (failed) ADD_FAILURE() << "cannot copy the program to " << path_ << ": " << failed;
        chmod(path_.c_str(), 0755);
    }
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
};

class CliSpecialFilesTest : public ::testing::Test {
protected:
    std::set<std::string> Entries() const { return work_.Entries(); }
    std::string Content(const std::string& path) const {
        std::string bytes;
        return TempDir::Read(path, &bytes) ? bytes : "<unreadable>";
    }

    const std::string cli_ = QUILLET_CLI_PATH;
    TempDir work_;
    TempDir scratch_;
};

TEST_F(CliSpecialFilesTest, InputFilesAreReadToTheirEnd) {
    for (const SpecialInput& input : kSpecialInputs) {
        CliRun run = RunCli({"base64-encode", input.path}, "", scratch_.path());
        EXPECT_EQ(run.exitCode, 0) << input.path;
        ExpectContentOf(input, Base64Decoded(run.out));
        // The same through standard input.
        run = RunCli({"base64-encode"}, input.path, scratch_.path());
        ExpectContentOf(input, Base64Decoded(run.out));
    }
}

// A file cut short inside its last page reads as zeros there rather than
// raising SIGBUS; the run must see the shrink, fail, and keep the old target.
TEST_F(CliSpecialFilesTest, InputCutShortInItsLastPageFails) {
    const std::string input = work_.File("input");
    const std::string target = work_.Write("out", "old content");
    const off_t size = off_t{256} << 20;
    ASSERT_EQ(truncate(work_.Write("input", "").c_str(), size), 0);
    // Truncated as soon as the run has its temporary file, long before it
    // reaches the last page.
    const std::string command = cli_ + " md5 " + input + " -o " + target + " 2>" +
                                scratch_.File("err") + " & until [ $(ls -A " + work_.path() +
                                " | wc -l) -gt 2 ]; do :; done; truncate -s " +
                                std::to_string(size - 50) + " " + input + "; wait $!";
    EXPECT_EQ(Shell(command), 1);
    EXPECT_EQ(Content(scratch_.File("err")),
              WithName(kMsgCannotReadFile, input) + " (the file shrank while it was read)\n");
    EXPECT_EQ(Content(target), "old content");
    EXPECT_EQ(Entries(), (std::set<std::string>{"input", "out"}));
}

// -o naming an open standard stream writes to that stream, sharing its
// position and append mode, rather than replacing what it points at.
TEST_F(CliSpecialFilesTest, OutputNamingAStandardStreamWritesToIt) {
    const std::string input = work_.Write("input", "abc");
    const std::string log = work_.File("log");
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/stdout", ">>"},
        {"/dev/stderr", "2>>"},
        {"/proc/self/fd/1", ">>"},
        {"/dev/fd/2", "2>>"},
        {"-", ">>"},
    };
    for (const auto& [name, redirect] : cases) {
        SCOPED_TRACE(name);
        work_.Write("log", "earlier lines\n");
        EXPECT_EQ(Shell(cli_ + " md5 " + input + " -o " + name + " " + redirect + log), 0);
        EXPECT_EQ(Content(log), "earlier lines\n" + digest);
    }
}

// A pipe named by bash's process substitution is written where it stands.
TEST_F(CliSpecialFilesTest, OutputToProcessSubstitution) {
    const std::string input = work_.Write("input", "abc");
    const std::string copy = work_.File("copy");
    const std::string command =
        "bash -c '" + cli_ + " md5 " + input + " -o >(cat >" + copy + "); wait'";
    EXPECT_EQ(Shell(command), 0);
    for (int wait = 0; wait < 500 && Content(copy).empty(); ++wait) usleep(10000);
    EXPECT_EQ(Content(copy), "900150983cd24fb0d6963f7d28e17f72");
}

// A closed standard stream is never handed to another file: reading a closed
// standard input fails, and so does writing a closed standard output.
TEST_F(CliSpecialFilesTest, ClosedStandardStreamsFail) {
    const std::string input = work_.Write("input", "abc");
    const std::string out = work_.File("out");
    const std::string err = scratch_.File("err");
    const std::string badDescriptor = " (Bad file descriptor)\n";

    const std::pair<const char*, const char*> inputs[] = {{"", "-"}, {" /dev/stdin", "/dev/stdin"}};
    for (const auto& [argument, shownName] : inputs) {
        SCOPED_TRACE(argument);
        EXPECT_EQ(Shell(cli_ + " md5" + argument + " -o " + out + " <&- 2>" + err), 1);
        EXPECT_EQ(Content(err), WithName(kMsgCannotReadFile, shownName) + badDescriptor);
        EXPECT_EQ(Entries(), (std::set<std::string>{"input"}));
    }

    const std::pair<const char*, const char*> outputs[] = {
        {"", "-"}, {" -o -", "-"}, {" -o /dev/stdout", "/dev/stdout"}};
    for (const auto& [option, shownName] : outputs) {
        SCOPED_TRACE(option);
        EXPECT_EQ(Shell(cli_ + " md5 " + input + option + " >&- 2>" + err), 1);
        EXPECT_EQ(Content(err), WithName(kMsgWriteFailed, shownName) + badDescriptor);
    }

    EXPECT_NE(Shell(cli_ + " --help >&-"), 0);

    // Closed streams the run does not use are no hindrance.
    EXPECT_EQ(Shell(cli_ + " md5 " + input + " -o " + out + " <&- >&- 2>&-"), 0);
    EXPECT_EQ(Content(out), "900150983cd24fb0d6963f7d28e17f72");
}

// The system's reason follows the window's text.
TEST_F(CliSpecialFilesTest, UnreadableInputNamesTheReason) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as nobody";
    const ProgramCopy program;
    const TempDir shared(TempDir::Reach::kEveryone);
    const std::string input = shared.Write("input", "abc");
    chmod(input.c_str(), 0);
    const std::string command =
        std::string(kAsNobody) + program.path() + " md5 " + input + " 2>" + scratch_.File("err");
    EXPECT_EQ(Shell(command), 1);
    EXPECT_EQ(Content(scratch_.File("err")),
              WithName(kMsgCannotReadFile, input) + " (Permission denied)\n");
}

// The input named again as the output, under any name: the result is the
// conversion of what the input held, never of a file the output has already
// emptied or grown. "%in" and "%out" stand for the two names, "%cli" for the
// program.
TEST_F(CliSpecialFilesTest, InputIsNeverTheOutputsVictim) {
    const ProgramCopy program;
    // Over one mapped window, so that a run reading what it already wrote
    // would show.
    std::string old(size_t{5} << 20, '\0');
    for (size_t at = 0; at < old.size(); ++at) old[at] = static_cast<char>(at * 7 >> 5);
    const std::string reference = scratch_.Write("reference", old);
    const CliRun encoding = RunCli({"base64-encode", reference}, "", scratch_.path());
    ASSERT_EQ(encoding.exitCode, 0);
    enum class Route { kRename, kInPlace };
    struct Case {
        const char* label;
        const char* outputName;  // beside the input, "f"
        std::string command;
        Route route;
        std::string expected;
        bool asNobody = false;
    };
    const Case cases[] = {
        {"same name", "f", "%cli base64-encode %in -o %out", Route::kRename, encoding.out},
        {"hard link", "g", "ln %in %out && %cli base64-encode %in -o %out", Route::kInPlace,
         encoding.out},
        {"symbolic link", "l", "ln -s f %out && %cli base64-encode %in -o %out", Route::kRename,
         encoding.out},
        {"same name in a read-only folder, as nobody", "f",
         "chmod 666 %in && chmod 555 $(dirname %in) && " + std::string(kAsNobody) +
             "%cli base64-encode %in -o %out",
         Route::kInPlace, encoding.out, true},
        {"descriptor appending to the input", "f", "%cli base64-encode %in -o /dev/fd/3 3>>%out",
         Route::kInPlace, old + encoding.out},
        {"standard output appending to the input", "f", "%cli base64-encode %in >>%out",
         Route::kInPlace, old + encoding.out},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.asNobody && geteuid() != 0) continue;
        const TempDir dir(TempDir::Reach::kEveryone);
        const std::string input = dir.Write("f", old);
        struct stat before = {};
        stat(input.c_str(), &before);
        std::string command = c.command;
        for (const auto& [slot, text] :
             {std::pair<std::string, std::string>{"%cli", program.path()},
              {"%in", input},
              {"%out", dir.File(c.outputName)}}) {
            for (size_t at; (at = command.find(slot)) != std::string::npos;) {
                command.replace(at, slot.size(), text);
            }
        }
        EXPECT_EQ(Shell(command + " 2>" + scratch_.File("err")), 0)
            << Content(scratch_.File("err"));
        chmod(dir.path().c_str(), 0755);
        struct stat after = {};
        stat(input.c_str(), &after);
        EXPECT_TRUE(Content(input) == c.expected) << "the input now holds " << Content(input).size()
                                                  << " bytes, not " << c.expected.size();
        if (c.route == Route::kInPlace) {
            EXPECT_EQ(after.st_ino, before.st_ino) << "replaced, not written in place";
        } else {
            EXPECT_NE(after.st_ino, before.st_ino) << "written in place, not replaced";
        }
        for (const std::string& entry : dir.Entries()) {
            EXPECT_EQ(entry.rfind(".quillet-", 0), std::string::npos) << "left behind: " << entry;
        }
    }
}

// An input whose blocks the disk cannot read (an ext4 image with a corrupt
// extent block, mounted errors=continue) fails at once with the system's
// reason, as cat does, rather than keeping the kernel busy for ever.
TEST_F(CliSpecialFilesTest, UnreadableBlocksFailAtOnce) {
    const std::string mount = work_.File("mnt");
    const std::string image = work_.File("image");
    mkdir(mount.c_str(), 0755);
    if (Shell("command -v debugfs >/dev/null") != 0) GTEST_SKIP() << "needs debugfs (e2fsprogs)";
    std::string why;
    if (!MountExt4(image, mount, 16, "", &why)) GTEST_SKIP() << why;
    // Pieces apart, so that the extents no longer fit in the inode and go
    // to a block of their own.
    const int file = open((mount + "/A").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string piece(size_t{16} << 10, 'x');
    for (int n = 0; n < 12; ++n) {
        ASSERT_EQ(pwrite(file, piece.data(), piece.size(), off_t{n} << 15),
                  static_cast<ssize_t>(piece.size()));
    }
    close(file);
    UnmountAllUnder(work_.path());
    // debugfs names the extent tree's block as "(ETB0):<number>".
    const std::string list = scratch_.File("extents");
    ASSERT_EQ(Shell("debugfs -R 'stat A' " + image + " >" + list + " 2>/dev/null"), 0);
    const std::string extents = Content(list);
    const size_t at = extents.find("(ETB0):");
    ASSERT_NE(at, std::string::npos) << extents;
    const long block = std::stol(extents.substr(at + 7));
    ASSERT_EQ(Shell("dd if=/dev/urandom of=" + image +
                    " bs=4096 count=1 conv=notrunc seek=" + std::to_string(block) + " status=none"),
              0);
    ASSERT_EQ(Shell("mount -o loop,errors=continue " + image + " " + mount), 0);
    // Killed after a minute, should it hang as it did.
    const std::string out = scratch_.File("out");
    const std::string command = "timeout -s KILL 60 " + cli_ + " base64-encode " + mount +
                                "/A -o " + out + " 2>" + scratch_.File("err");
    EXPECT_EQ(Shell(command), 1);
    UnmountAllUnder(work_.path());
    EXPECT_EQ(Content(scratch_.File("err")),
              WithName(kMsgCannotReadFile, mount + "/A") + " (Input/output error)\n");
    EXPECT_EQ(scratch_.Entries(), (std::set<std::string>{"err", "extents"}));
}

// A disk that could hold the new content but not the old and the new at once:
// the old content stays, and the message says what to do about it.
TEST_F(CliSpecialFilesTest, NoRoomForOldAndNewSaysWhy) {
    const std::string mount = work_.File("mnt");
    mkdir(mount.c_str(), 0755);
    std::string why;
    if (!MountExt4(work_.File("image"), mount, 4, "", &why)) GTEST_SKIP() << why;
    const std::string old(size_t{1} << 20, 'o');
    const std::string target = work_.Write("mnt/out", old);
    const int filler = open((mount + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    sync();
    struct statvfs space = {};
    fstatvfs(filler, &space);
    ASSERT_EQ(
        posix_fallocate(filler, 0,
                        static_cast<off_t>(space.f_bavail * space.f_frsize) - (off_t{1} << 19)),
        0);
    close(filler);
    const std::string command = "(head -c 1048576 /dev/zero | tr '\\0' n | base64) 2>/dev/null | " +
                                cli_ + " base64-decode -o " + target + " 2>" + scratch_.File("err");
    EXPECT_EQ(Shell(command), 1);
    EXPECT_EQ(Content(scratch_.File("err")),
              WithName(kMsgWriteFailed, target) +
                  " (No space left on device; the old and the new content must both fit until "
                  "the new one replaces it)\n");
    EXPECT_TRUE(Content(target) == old);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(mount)) {
        left.insert(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::set<std::string>{"filler", "lost+found", "out"}));
    UnmountAllUnder(work_.path());
}

// Every special output, written with -o: base64-decode turns what the test
// sends on standard input into exactly the bytes to write.
TEST(CliOutputCasesTest, SpecialOutputs) {
    const ProgramCopy program;
    RunOutputCases([&](const std::string& name, const std::string& bytes, RunEnd end) {
        int toCli[2];
        int fromCli[2];
        if (pipe2(toCli, O_CLOEXEC) != 0 || pipe2(fromCli, O_CLOEXEC) != 0) {
            return WriteOutcome::kInconsistent;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toCli[0], 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, fromCli[1], 2);
        std::string command = "base64-decode";
        std::string option = "-o";
        char* argv[] = {const_cast<char*>(program.path().c_str()), command.data(), option.data(),
                        const_cast<char*>(name.c_str()), nullptr};
        pid_t child = -1;
        int spawned = posix_spawn(&child, program.path().c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        close(toCli[0]);
        close(fromCli[1]);
        if (spawned != 0) {
            std::fprintf(stderr, "cannot start %s: %s\n", program.path().c_str(),
                         std::strerror(spawned));
            return WriteOutcome::kInconsistent;
        }
        // A run that fails half way gets a whole first part (no padding),
        // then a byte no Base64 text has.
        const std::string sent =
            end == RunEnd::kWhole ? bytes : bytes.substr(0, bytes.size() / 3 * 3);
        int32_t length = 0;
        OwnedByteBuffer text(Base64EncodeAlloc(reinterpret_cast<const unsigned char*>(sent.data()),
                                               static_cast<int32_t>(sent.size()), &length));
        // A run refused early stops reading.
        signal(SIGPIPE, SIG_IGN);
        cli::WriteAll(toCli[1], text.get(), static_cast<size_t>(length));
        if (end == RunEnd::kFailingHalfway)
            cli::WriteAll(toCli[1], reinterpret_cast<const unsigned char*>("*"), 1);
        close(toCli[1]);
        std::string err;
        unsigned char piece[4096];
        for (long got; (got = cli::ReadSome(fromCli[0], piece, sizeof piece)) > 0;) {
            err.append(reinterpret_cast<const char*>(piece), static_cast<size_t>(got));
        }
        close(fromCli[0]);
        const int exitCode = WaitForExit(child);
        if (exitCode == 0 && err.empty()) return WriteOutcome::kSucceeded;
        if (end == RunEnd::kFailingHalfway) {
            return exitCode == 1 && err.rfind(kMsgBadBase64, 0) == 0 ? WriteOutcome::kFailed
                                                                     : WriteOutcome::kInconsistent;
        }
        const std::string failed = WithName(kMsgWriteFailed, name) + " (";
        if (exitCode == 1 && err.rfind(failed, 0) == 0 && err.back() == '\n') {
            return WriteOutcome::kFailed;
        }
        std::fprintf(stderr, "exit %d: %s", exitCode, err.c_str());
        return WriteOutcome::kInconsistent;
    });
}

}  // namespace
}  // namespace quillet::testing
