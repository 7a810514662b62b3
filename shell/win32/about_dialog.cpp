#include "shell/win32/about_dialog.h"

#include "shell/common/about_dialog_proc.h"

namespace quillet {
namespace {

static_assert(MSG_INITDIALOG == WM_INITDIALOG && MSG_COMMAND == WM_COMMAND &&
              MSG_TIMER == WM_TIMER);
static_assert(OPACITY_BY_ALPHA == LWA_ALPHA && LAYERED_WINDOW_STYLE == WS_EX_LAYERED);

using SetLayeredWindowAttributesCall = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// The system's opacity call as found in the loaded library; the procedure calls
// it through CallSetLayeredWindowAttributes, which gives it the box's handle.
SetLayeredWindowAttributesCall systemOpacityCall = nullptr;

// The About box's window, as the shared fade procedure sees it. One is made for
// each message: all state that outlives a message is the procedure's.
class Win32AboutWindow final : public AboutWindow {
public:
    explicit Win32AboutWindow(HWND window) : window(window) {}

    uint32_t GetExStyle() override {
        return static_cast<uint32_t>(GetWindowLongA(window, GWL_EXSTYLE));
    }
    void SetExStyle(uint32_t style) override {
        SetWindowLongA(window, GWL_EXSTYLE, static_cast<LONG>(style));
    }
    bool SetTimer(int id, int milliseconds) override {
        return ::SetTimer(window, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds),
                          nullptr) != 0;
    }
    void KillTimer(int id) override { ::KillTimer(window, static_cast<UINT_PTR>(id)); }
    void EndDialog(intptr_t result) override { ::EndDialog(window, result); }

    LibraryHandle LoadLayeredApi() override { return LoadLibraryA("User32.DLL"); }
    SetLayeredAttributesFn FindLayeredAttributes(LibraryHandle module) override;
    void FreeLayeredApi(LibraryHandle module) override {
        systemOpacityCall = nullptr;
        FreeLibrary(static_cast<HMODULE>(module));
    }

    HWND window;
};

bool CallSetLayeredWindowAttributes(AboutWindow& window, uint32_t colorKey, uint8_t alpha,
                                    uint32_t flags) {
    HWND box = static_cast<Win32AboutWindow&>(window).window;
    return systemOpacityCall(box, colorKey, alpha, flags) != 0;
}

SetLayeredAttributesFn Win32AboutWindow::FindLayeredAttributes(LibraryHandle module) {
    systemOpacityCall =
        reinterpret_cast<SetLayeredWindowAttributesCall>(reinterpret_cast<void (*)()>(
            GetProcAddress(static_cast<HMODULE>(module), "SetLayeredWindowAttributes")));
    return systemOpacityCall != nullptr ? &CallSetLayeredWindowAttributes : nullptr;
}

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Win32AboutWindow box(window);
    return AboutDialogProc(box, message, wParam, lParam) ? TRUE : FALSE;
}

}  // namespace quillet
