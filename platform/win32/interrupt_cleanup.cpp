#include "platform/win32/interrupt_cleanup.h"

namespace quillet::platform {
namespace {

// Windows runs the control handler on a thread of its own, at any point of the
// program's, so the name is set and read only while holding this.
CRITICAL_SECTION& Guard() {
    static CRITICAL_SECTION guard;
    static const bool initialized = (InitializeCriticalSection(&guard), true);
    (void)initialized;
    return guard;
}

char pendingPath[MAX_PATH];
bool havePath = false;

BOOL WINAPI OnControl(DWORD /*event*/) {
    // Never left: the program is ending, and must not rename the file into
    // place or start another meanwhile.
    EnterCriticalSection(&Guard());
    // The file is open with delete sharing, so it goes once its handle closes,
    // as the program ends.
    if (havePath) DeleteFileA(pendingPath);
    // Ends as the system's own handler does on Windows, with an exit code that
    // tells of the interrupt; Wine's would report success.
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

HANDLE CreateRemovedOnInterrupt(const std::string& folder, std::string* name) {
    static const bool installed = [] {
        Guard();
        SetConsoleCtrlHandler(OnControl, TRUE);
        return true;
    }();
    (void)installed;
    EnterCriticalSection(&Guard());
    HANDLE file = INVALID_HANDLE_VALUE;
    char path[MAX_PATH];
    if (GetTempFileNameA(folder.empty() ? "." : folder.c_str(), "qlt", 0, path) != 0) {
        // Delete sharing lets the handler remove the file while it is open.
        file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, TRUNCATE_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD reason = GetLastError();
            DeleteFileA(path);
            SetLastError(reason);
        } else {
            lstrcpynA(pendingPath, path, MAX_PATH);
            havePath = true;
            *name = path;
        }
    }
    const DWORD reason = GetLastError();
    LeaveCriticalSection(&Guard());
    SetLastError(reason);
    return file;
}

void ForgetOnInterrupt() {
    EnterCriticalSection(&Guard());
    havePath = false;
    LeaveCriticalSection(&Guard());
}

InterruptsHeld::InterruptsHeld() {
    EnterCriticalSection(&Guard());
}

InterruptsHeld::~InterruptsHeld() {
    LeaveCriticalSection(&Guard());
}

}  // namespace quillet::platform
