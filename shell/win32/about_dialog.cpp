#include "shell/win32/about_dialog.h"

#include <cstdint>

namespace quillet {
namespace {

constexpr UINT_PTR FADE_TIMER_ID = 100;
constexpr UINT kFadePeriodMilliseconds = 20;
constexpr int32_t kFadeStep = 5;
constexpr int32_t kOpaque = 255;

using SetLayeredAttributesCall = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// Timer messages come without a context of their own. One state serves the whole
// program, which is sound because the box is modal and exists at most once.
int32_t fadeAlpha = 0;
bool fadingIn = true;
// Older systems lack the opacity call, so it is looked up by name at every
// opening; without it the box shows at once and simply counts its ticks.
HMODULE layeredApiModule = nullptr;
SetLayeredAttributesCall setLayeredAttributes = nullptr;

void ApplyOpacity(HWND window, int32_t alpha) {
    if (setLayeredAttributes != nullptr) {
        setLayeredAttributes(window, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
    }
}

bool StartFadeTimer(HWND window) {
    return SetTimer(window, FADE_TIMER_ID, kFadePeriodMilliseconds, nullptr) != 0;
}

void EndBox(HWND window) {
    KillTimer(window, FADE_TIMER_ID);
    if (layeredApiModule != nullptr) FreeLibrary(layeredApiModule);
    layeredApiModule = nullptr;
    setLayeredAttributes = nullptr;
    // The box's result is the id of the timer whose last step ended it.
    EndDialog(window, FADE_TIMER_ID);
}

void OnInit(HWND window) {
    LONG extendedStyle = GetWindowLongA(window, GWL_EXSTYLE);
    SetWindowLongA(window, GWL_EXSTYLE, extendedStyle ^ WS_EX_LAYERED);
    fadeAlpha = 0;
    fadingIn = true;
    bool fading = StartFadeTimer(window);

    layeredApiModule = LoadLibraryA("User32.DLL");
    if (layeredApiModule == nullptr) {
        setLayeredAttributes = nullptr;
        return;
    }
    setLayeredAttributes = reinterpret_cast<SetLayeredAttributesCall>(reinterpret_cast<void (*)()>(
        GetProcAddress(layeredApiModule, "SetLayeredWindowAttributes")));
    // Transparent before the system first shows the box, unless no timer will
    // ever raise it: then the box shows opaque at once.
    ApplyOpacity(window, fading ? 0 : kOpaque);
}

// Every way of dismissing the box (OK, Enter, Escape, the close button) starts
// the fade-out, or restarts its period when it runs already.
void OnDismiss(HWND window) {
    if (fadeAlpha > 0) KillTimer(window, FADE_TIMER_ID);
    fadingIn = false;
    // A box whose timer cannot run would never end: end it now instead.
    if (!StartFadeTimer(window)) EndBox(window);
}

// One step of the fade; true when it ended the box.
bool OnFadeTick(HWND window) {
    if (fadingIn) {
        fadeAlpha += kFadeStep;
        if (fadeAlpha > kOpaque) {
            KillTimer(window, FADE_TIMER_ID);
            return false;
        }
    } else {
        fadeAlpha -= kFadeStep;
        if (fadeAlpha <= 0) {
            EndBox(window);
            return true;
        }
    }
    ApplyOpacity(window, fadeAlpha);
    return false;
}

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
        case WM_INITDIALOG:
            OnInit(window);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) return FALSE;
            OnDismiss(window);
            return TRUE;
        case WM_TIMER:
            return OnFadeTick(window) ? TRUE : FALSE;
        default:
            return FALSE;
    }
}

}  // namespace quillet
