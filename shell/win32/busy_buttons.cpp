#include "shell/win32/busy_buttons.h"

#include <commctrl.h>

namespace quillet {
namespace {

// Only the starts of presses: a button acts on the release of a press it saw
// begin, so one begun before the run still ends cleanly.
bool StartsPress(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case BM_CLICK:
            return true;
        case WM_KEYDOWN:
            return wParam == VK_SPACE;
        default:
            return false;
    }
}

LRESULT CALLBACK IgnoreWhileBusy(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR /*id*/, DWORD_PTR busy) {
    if (*reinterpret_cast<const bool*>(busy) && StartsPress(message, wParam)) return 0;
    return DefSubclassProc(button, message, wParam, lParam);
}

BOOL CALLBACK SubclassButton(HWND child, LPARAM busy) {
    char className[16] = "";
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Button") == 0) {
        SetWindowSubclass(child, IgnoreWhileBusy, 1, static_cast<DWORD_PTR>(busy));
    }
    return TRUE;
}

}  // namespace

void IgnorePressesWhileBusy(HWND dialog, const bool* busy) {
    EnumChildWindows(dialog, SubclassButton, reinterpret_cast<LPARAM>(busy));
}

}  // namespace quillet
