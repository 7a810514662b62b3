#include "shell/win32/select_all_key.h"

#include <commctrl.h>

namespace quillet {
namespace {

// The character the keyboard translation makes of Ctrl+A.
constexpr WPARAM kCtrlA = 0x01;

LRESULT CALLBACK SelectAllOnCtrlA(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR /*id*/, DWORD_PTR /*data*/) {
    // The character, not the key: the edit control would otherwise beep at it.
    if (message == WM_CHAR && wParam == kCtrlA) {
        SendMessageA(edit, EM_SETSEL, 0, -1);
        return 0;
    }
    return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

void AddSelectAllKey(HWND edit) {
    SetWindowSubclass(edit, SelectAllOnCtrlA, 1, 0);
}

}  // namespace quillet
