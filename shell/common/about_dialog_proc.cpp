#include "shell/common/about_dialog_proc.h"

#include "front/control_ids.h"

namespace quillet {

int32_t fadeAlpha = 0;
bool fadingIn = true;
LibraryHandle layeredApiModule = nullptr;
SetLayeredAttributesFn setLayeredAttributes = nullptr;

namespace {

// Where a completed fade-in leaves fadeAlpha: the first step past opaque.
constexpr int32_t kFadedInAlpha = 260;

void ApplyOpacity(AboutWindow& window, int32_t alpha) {
    if (setLayeredAttributes) {
        setLayeredAttributes(window, 0, static_cast<uint8_t>(alpha), OPACITY_BY_ALPHA);
    }
}

// The library is dropped before the box ends, and forgotten, so that a late
// timer message can neither free it twice nor call into it.
void EndBox(AboutWindow& window, intptr_t result) {
    window.KillTimer(FADE_TIMER_ID);
    if (layeredApiModule) {
        window.FreeLayeredApi(layeredApiModule);
        layeredApiModule = nullptr;
        setLayeredAttributes = nullptr;
    }
    window.EndDialog(result);
}

bool OnInitDialog(AboutWindow& window) {
    window.SetExStyle(window.GetExStyle() ^ LAYERED_WINDOW_STYLE);
    fadeAlpha = 0;
    fadingIn = true;
    // Without a timer the box could never fade in: it is shown opaque at once,
    // as if the fade-in had run, and a close command then ends it at once.
    bool timerStarted = window.SetTimer(FADE_TIMER_ID, FADE_PERIOD_MS);
    if (!timerStarted) {
        fadeAlpha = kFadedInAlpha;
    }
    layeredApiModule = window.LoadLayeredApi();
    if (!layeredApiModule) {
        setLayeredAttributes = nullptr;
        return true;
    }
    setLayeredAttributes = window.FindLayeredAttributes(layeredApiModule);
    // Transparent before the window is first shown, so the fade starts unseen.
    ApplyOpacity(window, timerStarted ? 0 : 255);
    return true;
}

bool OnCloseCommand(AboutWindow& window, uintptr_t wParam) {
    int id = static_cast<int>(wParam & 0xFFFF);
    if (id != IDOK && id != IDCANCEL) {
        return false;
    }
    // Every way of dismissing the box only starts the fade-out; pressing again
    // restarts the period and keeps the direction.
    if (fadeAlpha > 0) {
        window.KillTimer(FADE_TIMER_ID);
    }
    fadingIn = false;
    if (!window.SetTimer(FADE_TIMER_ID, FADE_PERIOD_MS)) {
        EndBox(window, FADE_TIMER_ID);  // no fade possible; never leave the box stuck
    }
    return true;
}

bool OnFadeTick(AboutWindow& window, uintptr_t wParam) {
    if (fadingIn) {
        fadeAlpha += FADE_STEP;
        if (fadeAlpha > 255) {
            window.KillTimer(FADE_TIMER_ID);
            return false;
        }
    } else {
        fadeAlpha -= FADE_STEP;
        if (fadeAlpha <= 0) {
            EndBox(window, static_cast<intptr_t>(wParam & 0xFFFF));
            return true;
        }
    }
    ApplyOpacity(window, fadeAlpha);
    return false;
}

}  // namespace

bool AboutDialogProc(AboutWindow& window, uint32_t message, uintptr_t wParam, intptr_t /*lParam*/) {
    switch (message) {
        case MSG_INITDIALOG:
            return OnInitDialog(window);
        case MSG_COMMAND:
            return OnCloseCommand(window, wParam);
        case MSG_TIMER:
            return OnFadeTick(window, wParam);
        default:
            return false;
    }
}

}  // namespace quillet
