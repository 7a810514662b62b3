#include "shell/win32/tests/session.h"

#include <cstdio>

#include "front/messages.h"

// After <windows.h>, whose types it uses.
#include <winioctl.h>

namespace quillet::driver {

bool Launch(Session& session, const std::string& program) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    std::string commandLine = "\"" + program + "\"";
    if (!CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &session.process)) {
        return false;
    }
    WaitForInputIdle(session.process.hProcess, kPatience);
    session.dialog = WaitForTopLevel(session.process.dwProcessId, kDialogClass, kAppCaption);
    return session.dialog != nullptr;
}

void Finish(Session& session) {
    if (session.process.hProcess == nullptr) return;
    if (session.Running()) TerminateProcess(session.process.hProcess, 1);
    CloseHandle(session.process.hThread);
    CloseHandle(session.process.hProcess);
    session.process = {};
}

bool EndsWithZero(Session& session) {
    if (WaitForSingleObject(session.process.hProcess, kPatience) != WAIT_OBJECT_0) return false;
    DWORD code = 1;
    GetExitCodeProcess(session.process.hProcess, &code);
    return code == 0;
}

std::string WithName(const char* format, const std::string& name) {
    char message[kMessageCapacity];
    std::snprintf(message, sizeof message, format, name.c_str());
    return message;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

std::string ReadBytes(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return "<cannot open>";
    std::string bytes;
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    std::fclose(file);
    return bytes;
}

// A file of `size` bytes that takes no room on the disk.
bool MakeSparseFile(const std::string& path, long long size) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD ignored = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = size;
    bool made = SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
    CloseHandle(file);
    return made;
}

}  // namespace quillet::driver
