#include "shell/win32/main_dialog.h"

#include <cstdint>

#include "codec/byte_buffer.h"
#include "front/command_dispatch.h"
#include "front/messages.h"
#include "front/whole_file.h"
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

// Takes the first dropped file: its name goes into the input file box in file
// mode; otherwise its contents go into the input box.
void OnDropFiles(HWND window, HDROP drop) {
    char path[kFileNameCapacity] = "";
    // A longer path would be cut, and the cut one may name another file.
    bool fits = DragQueryFileA(drop, 0, nullptr, 0) < static_cast<UINT>(kFileNameCapacity);
    if (fits) DragQueryFileA(drop, 0, path, kFileNameCapacity);
    DragFinish(drop);

    Win32DialogSurface surface(window);
    // A vanished path reads as INVALID_FILE_ATTRIBUTES, which has the folder bit too.
    if (!fits || (GetFileAttributesA(path) & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        surface.Warn(kMsgWrongDrop);
        return;
    }
    if (surface.IsChecked(IDC_INPUT_FROM_FILE)) {
        surface.SetText(IDC_INPUT_FILE, path);
        return;
    }
    int32_t length = 0;
    OwnedByteBuffer contents(ReadWholeFile(path, &length));
    // A file that cannot be read is passed over without a word.
    if (contents) surface.SetText(IDC_INPUT_TEXT, reinterpret_cast<const char*>(contents.get()));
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
