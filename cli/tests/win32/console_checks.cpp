// Runs quillet-cli.exe in a console of its own, as a person at the keyboard
// would, and checks what only a console shows:
// - its messages read right whatever the console's code page;
// - Ctrl+C in the middle of a run that writes a file keeps the old file as it
//   was, leaves no temporary file beside it and ends with the exit code of an
//   interrupt;
// - -o replaces a file with ReplaceFile, which keeps its attributes, and
//   writes a file that another program holds open in place.
//   cli_console_checks.exe path\to\quillet-cli.exe FOLDER
// Prints one line per check; exits non-zero when a check failed.
#include <windows.h>

#include <cstdio>
#include <string>
#include <utility>

namespace {

int failures = 0;

void Expect(bool passed, const std::string& what) {
    std::printf("%s: %s\n", passed ? "ok" : "FAILED", what.c_str());
    if (!passed) ++failures;
}

// The temporary files quillet-cli names "qlt*.tmp" in the target's folder.
int TemporaryFilesIn(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\qlt*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int count = 0;
    do ++count;
    while (FindNextFileA(search, &found));
    FindClose(search);
    return count;
}

std::string ContentOf(const std::string& path) {
    std::string content;
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(cannot be read)";
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    return content;
}

void WriteFileWhole(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
    CloseHandle(file);
}

// Runs `commandLine` with standard error on the console and returns the
// console's text from where the cursor stood, up to `length` characters.
std::wstring ConsoleTextOf(std::string commandLine, DWORD length) {
    // The console itself, whatever this program's standard handles are.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE console =
        CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherited, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO before = {};
    GetConsoleScreenBufferInfo(console, &before);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = console;
    startup.hStdError = console;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child)) {
        CloseHandle(console);
        return L"(quillet-cli.exe did not start)";
    }
    WaitForSingleObject(child.hProcess, 20000);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    std::wstring text(length, L' ');
    COORD start = {0, before.dwCursorPosition.Y};
    DWORD read = 0;
    ReadConsoleOutputCharacterW(console, text.data(), length, start, &read);
    CloseHandle(console);
    text.resize(read);
    return text;
}

// The message naming a missing file, in Chinese, reads the same in the
// console's own code page and in UTF-8.
void CheckMessagesInTheConsole(const std::string& program) {
    // The name is in the ANSI code page 936 here, as a user's command line
    // gives it.
    const std::string commandLine = "\"" + program + "\" md5 缺少的文件.txt";
    const std::wstring expected = L"不能打开文件[缺少的文件.txt]读！ (";
    for (UINT codePage : {936u, 65001u}) {
        SetConsoleOutputCP(codePage);
        const std::wstring shown = ConsoleTextOf(commandLine, static_cast<DWORD>(expected.size()));
        // Shown in UTF-8, which the log of a Wine run reads.
        char utf8[512] = "";
        WideCharToMultiByte(CP_UTF8, 0, shown.c_str(), -1, utf8, sizeof utf8, nullptr, nullptr);
        Expect(shown == expected,
               "a message with a Chinese file name reads right in a console of "
               "code page " +
                   std::to_string(codePage) + (shown == expected ? "" : std::string(": ") + utf8));
    }
    SetConsoleOutputCP(936);
}

// Stops a run that writes a file with Ctrl+C.
void CheckInterrupt(const std::string& program, const std::string& folder) {
    const std::string target = folder + "\\kept.b64";
    const std::string oldContent = "the old content\r\n";
    WriteFileWhole(target, oldContent);

    // quillet-cli reads its input from a pipe that this program keeps open,
    // so it is still running, its temporary file open, when Ctrl+C comes.
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherited, 0);
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = readEnd;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::string commandLine = "\"" + program + "\" base64-encode -o \"" + target + "\"";
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &child)) {
        Expect(false, "quillet-cli.exe starts (error " + std::to_string(GetLastError()) + ")");
        return;
    }
    CloseHandle(readEnd);
    const std::string piece(64 * 1024, 'x');
    DWORD put = 0;
    WriteFile(writeEnd, piece.data(), static_cast<DWORD>(piece.size()), &put, nullptr);

    bool started = false;
    for (int i = 0; i < 200 && !started; ++i) {
        started = TemporaryFilesIn(folder) > 0;
        if (!started) Sleep(50);
    }
    Expect(started, "the run has its temporary file beside the target");

    // To every process of the console, as the key would; this one ignores it.
    SetConsoleCtrlHandler(nullptr, TRUE);
    const bool sent = GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
    Expect(sent, "Ctrl+C is sent" +
                     (sent ? std::string() : " (error " + std::to_string(GetLastError()) + ")"));
    const bool ended = WaitForSingleObject(child.hProcess, 20000) == WAIT_OBJECT_0;
    Expect(ended, "quillet-cli.exe ends on Ctrl+C");
    if (!ended) TerminateProcess(child.hProcess, 1);
    DWORD exitCode = 0;
    GetExitCodeProcess(child.hProcess, &exitCode);
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", exitCode);
    Expect(ended && exitCode == STATUS_CONTROL_C_EXIT,
           std::string("its exit code is STATUS_CONTROL_C_EXIT (") + code + ")");
    Expect(TemporaryFilesIn(folder) == 0, "no temporary file is left");
    Expect(ContentOf(target) == oldContent, "the target keeps its old content");

    CloseHandle(writeEnd);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
}

// Runs quillet-cli.exe with `arguments` and returns its exit code once it ends.
DWORD RunToEnd(const std::string& program, const std::string& arguments) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + program + "\" " + arguments;
    PROCESS_INFORMATION child = {};
    if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
        return ~DWORD{0};
    }
    if (WaitForSingleObject(child.hProcess, 60000) != WAIT_OBJECT_0) {
        TerminateProcess(child.hProcess, 1);
    }
    DWORD exitCode = ~DWORD{0};
    GetExitCodeProcess(child.hProcess, &exitCode);
    CloseHandle(child.hProcess);
    CloseHandle(child.hThread);
    return exitCode;
}

void CheckReplacement(const std::string& program, const std::string& folder) {
    const std::string input = folder + "\\input.txt";
    const std::string target = folder + "\\target.md5";
    const std::string digest = "900150983cd24fb0d6963f7d28e17f72";
    const std::string arguments = "md5 \"" + input + "\" -o \"" + target + "\"";
    WriteFileWhole(input, "abc");

    WriteFileWhole(target, "the old content");
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    const DWORD attributes = GetFileAttributesA(target.c_str());
    DWORD exitCode = RunToEnd(program, arguments);
    Expect(exitCode == 0 && ContentOf(target) == digest, "-o replaces a hidden file");
    Expect(GetFileAttributesA(target.c_str()) == attributes,
           "the replaced file keeps its attributes (" + std::to_string(attributes) + ")");
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);

    const std::pair<DWORD, const char*> holders[] = {
        {FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, "with delete sharing"},
        {FILE_SHARE_READ | FILE_SHARE_WRITE, "without delete sharing"},
    };
    for (const auto& [sharing, how] : holders) {
        WriteFileWhole(target, "the old content");
        HANDLE held =
            CreateFileA(target.c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING, 0, nullptr);
        exitCode = RunToEnd(program, arguments);
        CloseHandle(held);
        Expect(held != INVALID_HANDLE_VALUE && exitCode == 0 && ContentOf(target) == digest,
               std::string("a target another program holds open ") + how + " is written (exit " +
                   std::to_string(exitCode) + ")");
        Expect(TemporaryFilesIn(folder) == 0, std::string("no temporary file is left ") + how);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cli_console_checks.exe QUILLET_CLI_EXE FOLDER\n");
        return 2;
    }
    // Wine gives a program started from a Unix shell a console that neither
    // carries Ctrl+C nor keeps its text, so this takes a new one.
    FreeConsole();
    AllocConsole();
    CheckMessagesInTheConsole(argv[1]);
    CheckInterrupt(argv[1], argv[2]);
    CheckReplacement(argv[1], argv[2]);
    std::printf("%s\n", failures == 0 ? "Console checks passed." : "Console checks FAILED.");
    return failures == 0 ? 0 : 1;
}
