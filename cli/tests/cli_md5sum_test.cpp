// quillet-cli md5sum against coreutils md5sum on this machine: both run over
// the same files and lists, and must agree on standard output, exit code and
// the messages on standard error (coreutils names itself "md5sum" in them).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <random>
#include <string>
#include <vector>

#include "cli/descriptor_io.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace quillet::testing {
namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// How a run's standard streams are set up, beyond the input it is given.
enum class Streams {
    kPlain,
    kNoStandardInput,
    kNoStandardOutput,
    kOutputToFullDevice,
    kPosixlyCorrect,
};

// Runs `program` with `arguments` in `folder`, standard input from `input`,
// in the C locale.
Outcome RunIn(const std::string& folder, const std::string& program,
              const std::vector<std::string>& arguments, const std::string& input,
              Streams setup = Streams::kPlain) {
    const std::string outPath = folder + "/../out-" + std::to_string(getpid());
    const std::string errPath = folder + "/../err-" + std::to_string(getpid());
    const std::string inPath = folder + "/../in-" + std::to_string(getpid());
    {
        const int fd = open(inPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        cli::WriteAll(fd, reinterpret_cast<const unsigned char*>(input.data()), input.size());
        close(fd);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> environment{"LC_ALL=C", "PATH=/usr/bin:/bin"};
    if (setup == Streams::kPosixlyCorrect) environment.emplace_back("POSIXLY_CORRECT=1");
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (setup == Streams::kNoStandardInput) {
        posix_spawn_file_actions_addclose(&actions, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    }
    if (setup == Streams::kNoStandardOutput) {
        posix_spawn_file_actions_addclose(&actions, 1);
    } else if (setup == Streams::kOutputToFullDevice) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t child = -1;
    Outcome outcome;
    const int failed =
        posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return outcome;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    TempDir::Read(outPath, &outcome.out);
    TempDir::Read(errPath, &outcome.err);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    unlink(inPath.c_str());
    return outcome;
}

// coreutils' messages with our program's name in them.
std::string AsOurs(const std::string& messages) {
    std::string ours;
    size_t start = 0;
    while (start < messages.size()) {
        size_t end = messages.find('\n', start);
        end = end == std::string::npos ? messages.size() : end + 1;
        std::string line = messages.substr(start, end - start);
        if (line.starts_with("md5sum: ")) line = "quillet-cli: " + line.substr(8);
        ours += line;
        start = end;
    }
    return ours;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

std::string Digest(const std::string& hex, const std::string& name) {
    return hex + "  " + name + "\n";
}

constexpr char kAbc[] = "900150983cd24fb0d6963f7d28e17f72";
constexpr char kEmpty[] = "d41d8cd98f00b204e9800998ecf8427e";

class CliMd5sumTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (access("/usr/bin/md5sum", X_OK) != 0) return;
        files_ = new TempDir;
        const TempDir& f = *files_;
        work_ = f.File("work");
        mkdir(work_.c_str(), 0700);
        auto put = [&](const std::string& name, const std::string& bytes) {
            f.Write("work/" + name, bytes);
        };
        put("a", "abc");
        put("empty", "");
        std::mt19937 random(5);
        std::string big(3 << 20, '\0');
        for (char& c : big) c = static_cast<char>(random());
        put("big", big);
        // Around the piece a lane reads before it maps the rest (512 KiB on
        // machines with few cores, less on more), and twice that.
        for (size_t size : {size_t{512} << 10, (size_t{512} << 10) - 1, (size_t{512} << 10) + 1,
                            size_t{1} << 20, (size_t{1} << 20) + 1, (size_t{2} << 20) + 64}) {
            put("piece" + std::to_string(size), big.substr(7, size));
        }
        put("b\\c", "x");
        put("n\nl", "y");
        put("r\rr", "z");
        put("sp ace", "s");
        put("it's", "q");
        put("(paren) x", "p");
        mkdir((work_ + "/d").c_str(), 0700);
        // Files of every length 0 to 199, more than the lanes of all workers.
        for (int n = 0; n < 200; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "f%03d", n);
            put(name, big.substr(static_cast<size_t>(n) * 7, static_cast<size_t>(n)));
        }
        // Lists as md5sum writes them, and by hand.
        put("list.gnu",
            RunIn(work_, "md5sum", {"a", "empty", "b\\c", "n\nl", "r\rr", "sp ace", "big"}, "")
                .out);
        put("list.tag", RunIn(work_, "md5sum", {"--tag", "a", "n\nl", "(paren) x", "big"}, "").out);
        put("list.crlf", Digest(kAbc, "a\r") + Digest(kEmpty, "empty\r"));
        put("list.mixed", "# a comment\n\n" + Digest(kAbc, "a") + "garbage\n" +
                              Digest(kAbc, "empty") + Digest(kEmpty, "missing") +
                              "900150983CD24FB0D6963F7D28E17F72 *a\n");
        put("list.bad", "junk\n\n# only a comment\n");
        put("list.missing", Digest(kEmpty, "missing") + Digest(kEmpty, "gone"));
        put("list.someMissing", Digest(kEmpty, "missing") + Digest(kAbc, "a"));
        put("list.unreadable", Digest(kEmpty, "d") + Digest(kAbc, "a"));
        put("list.forms",
            std::string("MD5 (sp ace) = 03c7c0ace395d80182db07ae2c30f034\n") + "MD5(a)= " + kAbc +
                "\n" + "MD5 (a)=" + kAbc + "\n" + "SHA1 (a) = " + kAbc + "\n" + "  " + kAbc +
                "  a\n" + kAbc + " a\n" + kAbc + "\ta\n" + "900150983cd24fb0d6963f7d28e17f7  a\n" +
                kAbc + "  \n" + kAbc + "\n" + "\\" + kAbc + "  b\\\\c\n" + "\\" + kAbc +
                "  bad\\escape\n" + "MD5 (a) = " + kAbc + " trailing\n" + "MD5 (a = " + kAbc +
                "\n" + " # not a comment\n" + "MD5 (" + "(paren) x) = " + kEmpty + "\n");
        put("list.oneSpace", std::string(kAbc) + " a\n" + kEmpty + " empty\n" + kAbc + "  a\n");
        put("list.noEnd", std::string(kAbc) + "  a");
        put("list.dash", Digest(kAbc, "-") + Digest(kAbc, "a"));
        put("list.emptyName", "MD5 () = " + std::string(kEmpty) + "\n" + Digest(kAbc, "a"));
        // Names longer than a path may be, and a malformed line as long.
        put("list.long", Digest(kAbc, std::string(70000, 'n')) + Digest(kAbc, "a") +
                             std::string(70000, 'j') + "\n" + Digest(kAbc, "a") + "\\" + kAbc +
                             "  " + std::string(100000, 'e') + "\\\\\n");
        // NUL in a plain name ends it; in an escaped one it is malformed.
        put("list.nul", std::string("\\") + kEmpty + "  empty" + std::string(1, '\0') + "\\\\\n" +
                            kAbc + "  a" + std::string(1, '\0') + "junk\n" + "MD5 (a" +
                            std::string(1, '\0') + "x) = " + kAbc + "\n" + "\\MD5 (a" +
                            std::string(1, '\0') + "x) = " + kAbc + "\n" + kEmpty + "  " +
                            std::string(1, '\0') + "empty\n");
        put("list.nulOnly", std::string("\\") + kAbc + "  a" + std::string(1, '\0') + "\n");
        put("list.mismatchOnly", Digest(kEmpty, "a") + Digest(kEmpty, "missing"));
        // Malformed lines among files whose messages come later.
        put("list.malformedBetween", Digest(kAbc, "missing") + "junk\n" + Digest(kAbc, "d") +
                                         "MD5 (a = x\n" + Digest(kAbc, "a") + "last junk\n");
        std::vector<std::string> all;
        for (int n = 199; n >= 0; --n) {
            char name[16];
            std::snprintf(name, sizeof name, "f%03d", n);
            all.push_back(name);
        }
        put("list.many", RunIn(work_, "md5sum", all, "").out);
    }

    static void TearDownTestSuite() {
        delete files_;
        files_ = nullptr;
    }

    void SetUp() override {
        if (files_ == nullptr) GTEST_SKIP() << "coreutils md5sum is not installed";
    }

    struct Case {
        std::vector<std::string> arguments;
        std::string input = "";
        Streams setup = Streams::kPlain;
    };

    // Runs both and compares everything.
    void ExpectSame(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            std::string shown;
            for (const std::string& a : c.arguments) shown += " [" + a + "]";
            SCOPED_TRACE("md5sum" + shown);
            const Outcome theirs = RunIn(work_, "md5sum", c.arguments, c.input, c.setup);
            std::vector<std::string> ours{"md5sum"};
            ours.insert(ours.end(), c.arguments.begin(), c.arguments.end());
            const Outcome mine = RunIn(work_, QUILLET_CLI_PATH, ours, c.input, c.setup);
            ASSERT_NE(theirs.exitCode, -1) << "md5sum did not run";
            EXPECT_EQ(mine.exitCode, theirs.exitCode);
            EXPECT_EQ(mine.out, theirs.out);
            EXPECT_EQ(mine.err, AsOurs(theirs.err));
        }
    }

    static TempDir* files_;
    static std::string work_;
};

TempDir* CliMd5sumTest::files_ = nullptr;
std::string CliMd5sumTest::work_;

TEST_F(CliMd5sumTest, DigestLines) {
    ExpectSame({
        {{"a", "empty", "big", "sp ace", "it's", "(paren) x"}},
        {{"b\\c", "n\nl", "r\rr"}},
        {{"--tag", "a", "b\\c", "n\nl", "r\rr"}},
        {{"-b", "a", "n\nl"}},
        {{"-t", "a"}},
        {{"--binary", "--tag", "a"}},
        {{"-z", "a", "b\\c", "n\nl"}},
        {{"--tag", "-z", "n\nl"}},
        {{"--", "-", "a"}, "from standard input"},
        {{}, "no file: standard input"},
        {{"-"}, ""},
        {{"a", "-", "a", "-"}, "read once; the second gets nothing"},
        {{"f000", "big", "f001", "f199", "big", "empty"}},
        {{"piece524287", "piece524288", "piece524289", "piece1048576", "piece1048577",
          "piece2097216"}},
        // A file whose size says 0, and a device.
        {{"/proc/version", "/dev/null"}},
        // --tag chooses binary mode, so a -t before it is overridden.
        {{"-t", "--tag", "a"}},
        {{"--text", "--tag", "a"}},
        {{"-b", "-t", "--tag", "-z", "a"}},
        {{"a", "-c", "list.gnu"}, "", Streams::kPosixlyCorrect},
    });
}

// Only "-" is standard input: an empty name is a file that does not exist,
// in the arguments and in lists, whether or not there is standard input.
TEST_F(CliMd5sumTest, EmptyNameIsAMissingFile) {
    std::string manyLines = "MD5 () = " + std::string(kEmpty) + "\n";
    for (int i = 0; i < 20000; ++i) manyLines += Digest(kAbc, "a");
    ExpectSame({
        {{""}, "hello"},
        {{"", "-", "a", ""}, "hello"},
        {{"--tag", ""}, ""},
        {{""}, "", Streams::kNoStandardInput},
        {{"-c", "list.emptyName"}, ""},
        {{"-c", "list.emptyName"}, "abc"},
        {{"-c", "--ignore-missing", "list.emptyName"}, ""},
        // The list itself on standard input: every line after the empty
        // name is still checked.
        {{"-c", "--quiet"}, manyLines},
        {{"-c", "--status", "-"}, manyLines},
    });
}

// Lines of any length; NUL ends a plain name and spoils an escaped one.
TEST_F(CliMd5sumTest, LongAndNulLines) {
    ExpectSame({
        {{"-c", "list.long"}},
        {{"-c", "-w", "--strict", "list.long"}},
        {{"-c", "list.nul"}},
        {{"-c", "-w", "--strict", "list.nul"}},
        {{"-c", "list.nulOnly"}},
    });
}

// Several runs writing to one output, as xargs -P runs them: into a pipe, a
// file opened for appending, and a file whose offset they share. Every line
// must come out whole, as many as coreutils writes.
TEST_F(CliMd5sumTest, SharedOutputKeepsLinesWhole) {
    TempDir scratch;
    const std::string tree = scratch.File("tree");
    mkdir(tree.c_str(), 0700);
    for (int n = 0; n < 500; ++n) scratch.Write("tree/" + std::to_string(n), "");
    const std::string runs = "cd '" + scratch.path() +
                             "' && for run in $(seq 20); do find tree tree tree -type f | "
                             "xargs -n500 -P2 ";
    const std::vector<std::pair<std::string, std::string>> outputs = {
        {"a pipe", "; done | cat >"},
        {"a file opened for appending", " >>out; done; cat out >"},
        {"a shared offset", "; done >"},
    };
    for (const auto& [what, tail] : outputs) {
        SCOPED_TRACE(what);
        const std::string programs[2] = {"md5sum", QUILLET_CLI_PATH " md5sum"};
        for (int i = 0; i < 2; ++i) {
            unlink(scratch.File("out").c_str());
            const std::string command = runs + programs[i] + tail + "all";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            std::string all;
            ASSERT_TRUE(TempDir::Read(scratch.File("all"), &all));
            size_t lines = 0;
            size_t cut = 0;
            for (size_t start = 0; start < all.size(); ++lines) {
                size_t end = all.find('\n', start);
                if (end == std::string::npos) end = all.size();
                const std::string line = all.substr(start, end - start);
                const bool whole =
                    line.starts_with(std::string(kEmpty) + "  tree/") &&
                    line.find_first_not_of("0123456789", sizeof kEmpty + 6) == std::string::npos;
                cut += whole ? 0 : 1;
                start = end + 1;
            }
            EXPECT_EQ(cut, 0u) << programs[i] << ": lines cut";
            EXPECT_EQ(lines, 20u * 1500u) << programs[i];
        }
    }
}

// More files than all workers' lanes, in argument order.
TEST_F(CliMd5sumTest, ManyFilesInOrder) {
    std::vector<std::string> names;
    for (int n = 0; n < 200; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "f%03d", (n * 37) % 200);
        names.push_back(name);
    }
    names.insert(names.begin() + 50, "big");
    ExpectSame({{names}});
}

TEST_F(CliMd5sumTest, FilesThatCannotBeRead) {
    ExpectSame({
        {{"a", "missing", "d", "empty"}},
        {{"no such", "it's gone", "bad\nname", "tab\there", "caf\xc3\xa9", "#x", "a:b"}},
        {{"--tag", "missing", "a"}},
    });
}

TEST_F(CliMd5sumTest, Checks) {
    ExpectSame({
        {{"-c", "list.gnu"}},
        {{"-c", "list.tag"}},
        {{"-c", "list.crlf"}},
        {{"-c", "list.mixed"}},
        {{"-c", "list.forms"}},
        {{"-c", "-w", "list.forms"}},
        {{"-c", "list.oneSpace"}},
        {{"-c", "list.noEnd"}},
        {{"-c", "list.dash"}, "abc"},
        {{"-c", "list.dash"}, "not abc"},
        {{"-c", "list.many"}},
        {{"-c", "list.bad"}},
        {{"-c", "list.unreadable"}},
        {{"-c", "missing.list"}},
        {{"-c", "d"}},
        {{"-c", "list.gnu", "list.mixed", "list.tag"}},
        {{"-c"}, std::string(kAbc) + "  a\n"},
        {{"-c", "-"}, "junk\n"},
        {{"-c", "-w"}, "junk\n"},
        {{"-c", "-w"}, std::string(kEmpty) + "  -\n" + kAbc + "  a\n"},
        // A malformed line is named in its place among the files' messages.
        {{"-c", "-w", "list.malformedBetween"}},
    });
}

// The messages scripts and people read when the streams are missing or full.
TEST_F(CliMd5sumTest, StreamFailures) {
    ExpectSame({
        {{"a"}, "", Streams::kOutputToFullDevice},
        {{"a", "missing", "big"}, "", Streams::kOutputToFullDevice},
        {{"-c", "list.gnu"}, "", Streams::kOutputToFullDevice},
        {{"--help"}, "", Streams::kOutputToFullDevice},
        {{"a"}, "", Streams::kNoStandardOutput},
        {{"-z", "a"}, "", Streams::kNoStandardOutput},
        {{}, "", Streams::kNoStandardInput},
        {{"a", "-", "-"}, "", Streams::kNoStandardInput},
        {{"-c"}, "", Streams::kNoStandardInput},
        {{"-c", "--status", "list.gnu", "-"}, "", Streams::kNoStandardInput},
        {{"-c", "list.dash"}, "", Streams::kNoStandardInput},
    });
}

TEST_F(CliMd5sumTest, CheckOptions) {
    ExpectSame({
        {{"-c", "--quiet", "list.mixed"}},
        {{"-c", "--quiet", "list.gnu"}},
        {{"-c", "--status", "list.mixed"}},
        {{"-c", "--status", "list.gnu"}},
        {{"-c", "--status", "list.bad"}},
        {{"-c", "--strict", "list.mixed"}},
        {{"-c", "--strict", "list.gnu"}},
        {{"-c", "--strict", "list.forms"}},
        {{"-c", "-w", "list.mixed"}},
        {{"-cw", "--status", "list.mixed"}},
        {{"-c", "--status", "-w", "list.mixed"}},
        {{"-c", "--quiet", "-w", "list.mixed"}},
        {{"-c", "--ignore-missing", "list.mixed"}},
        {{"-c", "--ignore-missing", "list.missing"}},
        {{"-c", "--ignore-missing", "list.someMissing"}},
        {{"-c", "--ignore-missing", "list.unreadable"}},
        {{"--check", "--stat", "list.gnu"}},
        // Nothing checked out: a mismatch is no verified file.
        {{"-c", "--ignore-missing", "list.mismatchOnly"}},
        {{"-c", "--ignore-missing", "--quiet", "list.mismatchOnly"}},
        {{"-c", "--ignore-missing", "--status", "list.missing"}},
    });
}

// Usage errors: the first line of the message (the second points at each
// program's own help) and the exit code.
TEST_F(CliMd5sumTest, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--quiet", "a"},
        {"--status", "a"},
        {"--strict", "a"},
        {"-w", "a"},
        {"--ignore-missing", "a"},
        {"--tag", "-t", "a"},
        {"-c", "--tag", "list.tag"},
        {"-c", "-b", "list.gnu"},
        {"-x", "a"},
        {"--frob", "a"},
        {"--s", "a"},
        {"-z", "-c", "list.gnu"},
        {"-c", "-z", "--status", "list.gnu"},
        {"-z", "-c", "--tag", "list.gnu"},
        {"-c", "--tag", "-t", "list.gnu"},
        {"--quiet", "-b", "--tag", "-t", "a"},
        {"--tag=1", "a"},
        {"--ta=", "a"},
        {"--check=x", "list.gnu"},
        {"--s=1", "a"},
        {"--=", "a"},
        {"--help=1"},
    };
    for (const auto& arguments : cases) {
        std::string shown;
        for (const std::string& a : arguments) shown += " " + a;
        SCOPED_TRACE("md5sum" + shown);
        const Outcome theirs = RunIn(work_, "md5sum", arguments, "");
        std::vector<std::string> ours{"md5sum"};
        ours.insert(ours.end(), arguments.begin(), arguments.end());
        const Outcome mine = RunIn(work_, QUILLET_CLI_PATH, ours, "");
        ASSERT_NE(theirs.exitCode, -1) << "md5sum did not run";
        EXPECT_EQ(mine.exitCode, theirs.exitCode);
        EXPECT_EQ(mine.out, theirs.out);
        EXPECT_EQ(FirstLine(mine.err), FirstLine(AsOurs(theirs.err)));
    }
}

// --version ends the options where it stands, as in coreutils; what it
// prints is our own.
TEST_F(CliMd5sumTest, VersionEndsTheOptions) {
    const std::string version = RunIn(work_, QUILLET_CLI_PATH, {"--version"}, "").out;
    const std::vector<std::vector<std::string>> cases = {
        {"--version", "--bogus"},
        {"--vers", "-c", "--tag", "-z"},
        {"--version", "--help"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        SCOPED_TRACE(arguments.front());
        const Outcome theirs = RunIn(work_, "md5sum", arguments, "");
        std::vector<std::string> ours{"md5sum"};
        ours.insert(ours.end(), arguments.begin(), arguments.end());
        const Outcome mine = RunIn(work_, QUILLET_CLI_PATH, ours, "");
        EXPECT_EQ(mine.exitCode, theirs.exitCode);
        EXPECT_EQ(mine.err, theirs.err);
        EXPECT_EQ(mine.out, version);
    }
}

// A full disk must not pass for success.
TEST_F(CliMd5sumTest, WriteErrorFails) {
    const std::string ours = std::string(QUILLET_CLI_PATH) + " md5sum a > /dev/full";
    const std::string command = "cd '" + work_ + "' && " + ours + " 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// A file cut short while its lane reads it (mapped into memory, its lost pages
// raise a bus error) fails as a read error, or, when the cut came first, is
// read at its new length; the files beside it are hashed all the same and the
// program is never killed.
TEST_F(CliMd5sumTest, FileShrinkingMidRunFailsAlone) {
    TempDir scratch;
    const std::string shrinking = scratch.Write("shrinking", "");
    ASSERT_EQ(truncate(shrinking.c_str(), off_t{512} << 20), 0);
    const std::string command = "cd '" + work_ + "' && { " + QUILLET_CLI_PATH + " md5sum a big '" +
                                shrinking + "' big empty >" + scratch.File("out") + " 2>" +
                                scratch.File("err") + " & sleep 0.05; truncate -s 1M '" +
                                shrinking + "'; wait $!; }";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::string out, err;
    TempDir::Read(scratch.File("out"), &out);
    TempDir::Read(scratch.File("err"), &err);
    const std::string before = RunIn(work_, "md5sum", {"a", "big"}, "").out;
    const std::string after = RunIn(work_, "md5sum", {"big", "empty"}, "").out;
    if (WEXITSTATUS(status) == 1) {
        EXPECT_EQ(out, before + after);
        EXPECT_EQ(err, "quillet-cli: " + shrinking + ": Input/output error\n");
    } else {
        EXPECT_EQ(WEXITSTATUS(status), 0) << err;
        EXPECT_EQ(out, before + RunIn(work_, "md5sum", {shrinking}, "").out + after);
    }
}

}  // namespace
}  // namespace quillet::testing
