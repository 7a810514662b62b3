#include "shell/win32/main_dialog.h"

#include <string>

#include "front/command_dispatch.h"
#include "shell/common/dropped_file.h"
#include "shell/win32/win32_dialog_surface.h"

namespace quillet {
namespace {

constexpr DWORD kAnimationMilliseconds = 100;

void OnInitDialog(HWND window) {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MAIN));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The template is not visible, so the animation is what first shows it.
    AnimateWindow(window, kAnimationMilliseconds, AW_CENTER);
    // Both checkboxes start unchecked: show the text boxes, hide the file controls.
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_INPUT_FROM_FILE, BN_CLICKED), 0);
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_OUTPUT_TO_FILE, BN_CLICKED), 0);
    SetFocus(GetDlgItem(window, IDC_INPUT_TEXT));
}

void OnClose(HWND window) {
    AnimateWindow(window, kAnimationMilliseconds, AW_HIDE | AW_CENTER);
    EndDialog(window, 0);
}

// Takes the first dropped file, whole, however long its name: the rules for
// what a drop does are the same in every shell.
void OnDropFiles(HWND window, HDROP drop) {
    UINT length = DragQueryFileA(drop, 0, nullptr, 0);
    std::string path(length, '\0');
    if (length > 0) DragQueryFileA(drop, 0, path.data(), length + 1);
    DragFinish(drop);

    Win32DialogSurface surface(window);
    HandleDroppedFile(surface, path);
}

}  // namespace

INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(window);
            return FALSE;  // the focus is set
        case WM_COMMAND: {
            // Escape's IDCANCEL has no row in the command table, so it does nothing.
            Win32DialogSurface surface(window);
            OnCommand(surface, wParam, lParam);
            return TRUE;
        }
        case WM_CLOSE:
            OnClose(window);
            return TRUE;
        case WM_DROPFILES:
            OnDropFiles(window, reinterpret_cast<HDROP>(wParam));
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace quillet
