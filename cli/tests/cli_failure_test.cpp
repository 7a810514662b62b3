// Failures print the program's own texts on standard error, exit non-zero and
// never leave a partial or damaged output file; usage errors exit 2.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "cli/descriptor_io.h"
#include "cli/tests/cli_runner.h"
#include "codec/kernel_summary.h"
#include "front/messages.h"
#include "quillet_version.h"
#include "testing/temp_dir.h"

namespace quillet::testing {
namespace {

// The window's message, and the system's reason when there is one.
std::string WithName(const char* format, const std::string& name, const std::string& reason = "") {
    std::string text(format);
    text.replace(text.find("%s"), 2, name);
    return text + (reason.empty() ? "" : " (" + reason + ")") + "\n";
}

class CliFailureTest : public ::testing::Test {
protected:
    // The names in the work folder, to show that nothing was left behind.
    std::set<std::string> Entries() const { return work_.Entries(); }

    CliRun Run(const std::vector<std::string>& arguments, const std::string& stdinPath = "") {
        return RunCli(arguments, stdinPath, scratch_.path());
    }

    TempDir work_;
    TempDir scratch_;
};

TEST_F(CliFailureTest, MissingInputFileIsReportedAndCreatesNoOutput) {
    const std::string missing = work_.File("no such file");
    const std::string target = work_.File("out");
    for (const char* command : {"base64-encode", "qp-decode", "md5"}) {
        CliRun run = Run({command, missing, "-o", target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, WithName(kMsgCannotReadFile, missing, "No such file or directory"));
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Entries().empty());
    }
}

TEST_F(CliFailureTest, FolderAsInputCannotBeRead) {
    CliRun run = Run({"md5", work_.path()});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, WithName(kMsgCannotReadFile, work_.path(), "Is a directory"));
}

// A decoder that meets bad input far into a large file has already produced
// output; the target must still keep its old content and no temporary file
// may remain.
TEST_F(CliFailureTest, MalformedInputKeepsTheOldOutputFile) {
    struct Case {
        const char* command;
        std::string input;
        const char* message;
        const char* where;
    };
    const Case cases[] = {
        {"base64-decode", "QQ ==", kMsgBadBase64, " (byte 3, line 1, column 3: 0x20 ' ')"},
        {"base64-decode", std::string(1 << 20, 'Q') + "\x80", kMsgBadBase64,
         " (byte 1,048,577, line 1, column 1,048,577: 0x80)"},
        {"qp-decode", "a=", kMsgBadQuotedPrintable,
         " (byte 2, line 1, column 2: 0x3D '=' at the end of the input)"},
        {"qp-decode", std::string(1 << 20, 'q') + "= 4", kMsgBadQuotedPrintable,
         " (byte 1,048,577, line 1, column 1,048,577: 0x3D '=' 0x20 ' ')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " on " + std::to_string(c.input.size()) + " bytes");
        const std::string input = work_.Write("input", c.input);
        const std::string target = work_.Write("target", "old content");
        CliRun run = Run({c.command, input, "-o", target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, std::string(c.message) + c.where + "\n");
        std::string kept;
        ASSERT_TRUE(TempDir::Read(target, &kept));
        EXPECT_EQ(kept, "old content");
        EXPECT_EQ(Entries(), (std::set<std::string>{"input", "target"}));

        // The same from standard input to standard output.
        run = Run({c.command}, input);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, std::string(c.message) + c.where + "\n");
    }
}

// A file cut short while it is read (mapped into memory, its lost pages raise a
// bus error) fails like any read error, or, when the cut came first, is read at
// its new length; the program is never killed and leaves no temporary file.
TEST_F(CliFailureTest, InputShrinkingMidRunFailsCleanly) {
    const std::string input = work_.File("input");
    const std::string target = work_.File("out");
    ASSERT_EQ(truncate(work_.Write("input", "").c_str(), off_t{512} << 20), 0);
    const std::string command = std::string(QUILLET_CLI_PATH) + " md5 " + input + " -o " + target +
                                " 2>" + scratch_.File("err") + " & sleep 0.05; " +
                                "truncate -s 1M " + input + "; wait $!";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    const int exitCode = WEXITSTATUS(status);
    std::string err;
    TempDir::Read(scratch_.File("err"), &err);
    if (exitCode == 1) {
        EXPECT_EQ(err, WithName(kMsgCannotReadFile, input, "the file shrank while it was read"));
        EXPECT_EQ(Entries(), (std::set<std::string>{"input"}));
    } else {
        EXPECT_EQ(exitCode, 0) << err;
        EXPECT_EQ(Entries(), (std::set<std::string>{"input", "out"}));
    }
}

// A run killed while it waits for more input removes its temporary file.
TEST_F(CliFailureTest, TerminatedRunLeavesNoTemporaryFile) {
    // A plain target is replaced by rename; a hard-linked one is written in
    // place from a spool beside it. Either way Ctrl-C or a kill keeps it.
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "hard-linked target" : "target");
        const std::string target = work_.Write("out", "old content");
        if (linked) {
            ASSERT_EQ(link(target.c_str(), work_.File("other").c_str()), 0);
        }
        const size_t before = Entries().size();
        for (const int signalNumber : {SIGTERM, SIGINT}) {
            int toCli = -1;
            int child = StartCliFromPipe({"base64-encode", "-o", target}, &toCli);
            ASSERT_GE(child, 0);
            ASSERT_TRUE(cli::WriteAll(toCli, reinterpret_cast<const unsigned char*>("abc"), 3));
            // Wait until the temporary file beside the target is there.
            for (int wait = 0; wait < 500 && Entries().size() == before; ++wait) usleep(10000);
            EXPECT_EQ(Entries().size(), before + 1);
            kill(child, signalNumber);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            close(toCli);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber);
            EXPECT_EQ(Entries().size(), before);
            std::string kept;
            ASSERT_TRUE(TempDir::Read(target, &kept));
            EXPECT_EQ(kept, "old content");
        }
        unlink(work_.File("other").c_str());
    }
}

TEST_F(CliFailureTest, UnwritableOutputIsReported) {
    const std::string input = work_.Write("input", "some bytes");
    const std::string inMissingFolder = work_.File("missing/out");
    const std::string folder = work_.File("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // /dev/full takes the open but refuses every byte, as a full disk would.
    const std::pair<std::string, std::string> cases[] = {
        {inMissingFolder, "No such file or directory"},
        {folder, "Is a directory"},
        {"/dev/full", "No space left on device"},
    };
    for (const auto& [target, reason] : cases) {
        SCOPED_TRACE(target);
        CliRun run = Run({"base64-encode", input, "-o", target});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, WithName(kMsgWriteFailed, target, reason));
        EXPECT_EQ(Entries(), (std::set<std::string>{"input", "folder"}));
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(CliFailureTest, FullStandardOutputIsReported) {
    const std::string input = work_.Write("input", "some bytes");
    CliRun run = RunCli({"qp-encode", input, "-o", "-"}, "", scratch_.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "some bytes");

    // Only the shell can hand the program a full standard output.
    const std::string command =
        std::string(QUILLET_CLI_PATH) + " md5 " + input + " >/dev/full 2>" + scratch_.File("err");
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::string err;
    TempDir::Read(scratch_.File("err"), &err);
    EXPECT_EQ(err, WithName(kMsgWriteFailed, "-", "No space left on device"));
}

TEST_F(CliFailureTest, ReplacedFileKeepsItsPermissionsAndNewFilesFollowTheUmask) {
    const std::string input = work_.Write("input", "abc");
    const std::string existing = work_.Write("existing", "old");
    ASSERT_EQ(chmod(existing.c_str(), 0640), 0);
    EXPECT_EQ(Run({"base64-encode", input, "-o", existing}).exitCode, 0);
    struct stat status;
    ASSERT_EQ(stat(existing.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);

    mode_t old = umask(027);
    CliRun run = Run({"base64-encode", input, "-o", work_.File("new")});
    umask(old);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(stat(work_.File("new").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(CliFailureTest, OutputThroughALinkReplacesTheFileItNames) {
    const std::string input = work_.Write("input", "abc");
    const std::string real = work_.Write("real", "old");
    const std::string link = work_.File("link");
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    EXPECT_EQ(Run({"base64-encode", input, "-o", link}).exitCode, 0);
    std::string content;
    ASSERT_TRUE(TempDir::Read(real, &content));
    EXPECT_EQ(content, "YWJj");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(CliFailureTest, InputCanBeReplacedByItsOwnResult) {
    const std::string file = work_.Write("file", "abc");
    EXPECT_EQ(Run({"base64-encode", file, "-o", file}).exitCode, 0);
    std::string content;
    ASSERT_TRUE(TempDir::Read(file, &content));
    EXPECT_EQ(content, "YWJj");
}

TEST_F(CliFailureTest, DeviceOutputIsWrittenInPlace) {
    const std::string input = work_.Write("input", "abc");
    EXPECT_EQ(Run({"md5", input, "-o", "/dev/null"}).exitCode, 0);
    struct stat status;
    ASSERT_EQ(stat("/dev/null", &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
}

TEST_F(CliFailureTest, HelpGoesToStandardOutput) {
    for (const char* flag : {"--help", "-h"}) {
        CliRun run = Run({flag});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("usage: quillet-cli COMMAND"), std::string::npos);
        EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(Run({"md5", "-h"}).exitCode, 0);
}

TEST_F(CliFailureTest, VersionGoesToStandardOutput) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--version"}, {"md5", "--version"}}) {
        CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, "quillet-cli " QUILLET_VERSION "\n" + ChosenKernelSummary() + "\n");
        EXPECT_EQ(run.err, "");
    }
    EXPECT_NE(Run({"--help"}).out.find("--version"), std::string::npos);
}

// One line names what was wrong, the next points at --help.
TEST_F(CliFailureTest, BadUsageNamesTheFaultAndExits2) {
    const std::string input = work_.Write("input", "abc");
    const std::string kHelpLine = "Try 'quillet-cli --help' for more information.\n";
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "no command given"},
        {{"base64"}, "unknown command: base64"},
        {{"md5", "--frobnicate", input}, "unknown option: --frobnicate"},
        {{"md5", input, "-o"}, "missing file name after: -o"},
        {{"md5", input, "--output"}, "missing file name after: --output"},
        {{"md5", input, input}, "more than one input: " + input},
        {{"md5", input, "-o", "a", "-o", "b"}, "more than one output file"},
        {{"md5", ""}, "empty input file name"},
        {{"md5", input, "-o", ""}, "empty output file name"},
    };
    for (const auto& [arguments, fault] : cases) {
        CliRun run = Run(arguments);
        EXPECT_EQ(run.exitCode, 2) << fault;
        EXPECT_EQ(run.err, "quillet-cli: " + fault + "\n" + kHelpLine);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(Entries(), (std::set<std::string>{"input"}));
}

// The argument after -o is the file name whatever it looks like, so "-o -h"
// writes a file called "-h" rather than asking for the usage.
TEST_F(CliFailureTest, ArgumentAfterOutputOptionIsAlwaysTheFileName) {
    const std::string input = work_.Write("input", "abc");
    const std::string command = "cd " + work_.path() + " && " + QUILLET_CLI_PATH + " md5 -o -h " +
                                input + " >" + scratch_.File("out");
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    std::string written;
    ASSERT_TRUE(TempDir::Read(work_.File("-h"), &written));
    EXPECT_EQ(written, "900150983cd24fb0d6963f7d28e17f72");
    std::string out;
    TempDir::Read(scratch_.File("out"), &out);
    EXPECT_EQ(out, "");
}

TEST_F(CliFailureTest, DoubleDashEndsTheOptions) {
    work_.Write("-o", "abc");
    const std::string command = "cd " + work_.path() + " && " + QUILLET_CLI_PATH +
                                " base64-encode -- -o >" + scratch_.File("out");
    EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
    std::string out;
    TempDir::Read(scratch_.File("out"), &out);
    EXPECT_EQ(out, "YWJj");
}

}  // namespace
}  // namespace quillet::testing
