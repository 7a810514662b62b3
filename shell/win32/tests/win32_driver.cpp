// Drives the Windows build through its windows, under Wine or on Windows:
//   win32_driver.exe [--measure | --show-large-result] [path\to\quillet.exe]
// (by default the quillet.exe beside the driver). Prints one line per check and
// a closing count; exits non-zero when a check failed. With --measure it times
// large runs on the window instead and prints their table; with
// --show-large-result it leaves the window showing a 10 MB result, for a picture.
#include <cstdio>
#include <string>

#include "shell/win32/tests/busy_window_checks.h"
#include "shell/win32/tests/checks.h"
#include "shell/win32/tests/in_process_checks.h"
#include "shell/win32/tests/main_dialog_checks.h"
#include "shell/win32/tests/text_box_checks.h"
#include "shell/win32/tests/version_checks.h"
#include "shell/win32/tests/window_measures.h"
#include "shell/win32/win32_api.h"

namespace {

std::string ProgramBesideDriver() {
    char path[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string program = path;
    return program.substr(0, program.find_last_of('\\') + 1) + "quillet.exe";
}

// A fresh folder for the files the checks make, ending in '\'.
std::string MakeWorkDir() {
    char temp[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, temp);
    std::string dir = std::string(temp) + "quillet-driver-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir + "\\";
}

void RemoveWorkDir(const std::string& dir) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                DeleteFileA((dir + found.cFileName).c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(dir.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 && argv[1][0] == '-' ? argv[1] : "";
    if (!mode.empty()) {
        --argc;
        ++argv;
    }
    std::string program = argc > 1 ? argv[1] : ProgramBesideDriver();
    if (mode == "--measure" || mode == "--show-large-result") {
        std::string workDir = MakeWorkDir();
        if (mode == "--measure") {
            quillet::driver::MeasureWindow(program, workDir);
        } else {
            quillet::driver::ShowLargeResult(program, workDir);
        }
        RemoveWorkDir(workDir);
        return 0;
    }

    quillet::driver::Checks checks;
    // Every text of the program is in code page 936; a system in another one
    // would show it garbled.
    checks.Expect(GetACP() == 936,
                  "the ANSI code page is 936 (got " + std::to_string(GetACP()) + ")");

    quillet::driver::CheckMainDialogIcon(checks);
    quillet::driver::CheckAboutBox(checks);

    quillet::driver::CheckVersionRecord(checks, program);
    std::string workDir = MakeWorkDir();
    quillet::driver::CheckMainDialog(checks, program, workDir);
    quillet::driver::CheckTextBoxes(checks, program, workDir);
    quillet::driver::CheckBusyWindow(checks, program, workDir);
    RemoveWorkDir(workDir);

    return checks.Summarize() ? 0 : 1;
}
