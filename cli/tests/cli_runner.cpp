#include "cli/tests/cli_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "cli/descriptor_io.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace quillet::testing {
namespace {

std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(QUILLET_CLI_PATH));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return argv;
}

int Spawn(const std::vector<std::string>& arguments, posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv = ArgumentVector(arguments);
    pid_t child = -1;
    if (posix_spawn(&child, QUILLET_CLI_PATH, actions, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    return child;
}

}  // namespace

int WaitForExit(int child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the program with standard input from the file `stdinPath`, or, when
// `input` is given, from a pipe the bytes of `input` are written into.
CliRun RunWithInput(const std::vector<std::string>& arguments, const std::string& stdinPath,
                    const std::string* input, const std::string& scratchFolder) {
    const std::string outPath = scratchFolder + "/.stdout";
    const std::string errPath = scratchFolder + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int ends[2] = {-1, -1};
    if (input != nullptr) {
        if (pipe2(ends, O_CLOEXEC) != 0) return CliRun{};
        posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    } else {
        posix_spawn_file_actions_addopen(
            &actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    CliRun run;
    int child = Spawn(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (input != nullptr) {
        close(ends[0]);
        // The program may stop reading early (after a Base64 "=", or on an
        // error); a write then fails with EPIPE, which SIGPIPE must not turn
        // into the test's death.
        signal(SIGPIPE, SIG_IGN);
        if (child >= 0) {
            cli::WriteAll(ends[1], reinterpret_cast<const unsigned char*>(input->data()),
                          input->size());
        }
        close(ends[1]);
    }
    if (child < 0) return run;
    run.exitCode = WaitForExit(child);
    TempDir::Read(outPath, &run.out);
    TempDir::Read(errPath, &run.err);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

CliRun RunCli(const std::vector<std::string>& arguments, const std::string& stdinPath,
              const std::string& scratchFolder) {
    return RunWithInput(arguments, stdinPath, nullptr, scratchFolder);
}

CliRun RunCliOnPipe(const std::vector<std::string>& arguments, const std::string& input,
                    const std::string& scratchFolder) {
    return RunWithInput(arguments, "", &input, scratchFolder);
}

int StartCliIntoPipe(const std::vector<std::string>& arguments, const std::string& stdinPath,
                     int* readEnd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 0, stdinPath.empty() ? "/dev/null" : stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    int child = Spawn(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return -1;
    }
    *readEnd = ends[0];
    return child;
}

int StartCliFromPipe(const std::vector<std::string>& arguments, int* writeEnd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int child = Spawn(arguments, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (child < 0) {
        close(ends[1]);
        return -1;
    }
    *writeEnd = ends[1];
    return child;
}

}  // namespace quillet::testing
