#pragma once

#include <cstdint>

namespace quillet {

class AboutWindow;

// The per-window opacity call: the window, a colour key (unused with
// OPACITY_BY_ALPHA), the opacity from 0 (transparent) to 255 (opaque) and the mode.
using SetLayeredAttributesFn = bool (*)(AboutWindow& window, uint32_t colorKey, uint8_t alpha,
                                        uint32_t flags);
// Stands for a loaded library that the opacity call was taken from.
using LibraryHandle = void*;

// What the About box's procedure needs from its window. The shell implements it
// over the real dialog; tests record the calls.
class AboutWindow {
public:
    virtual ~AboutWindow() = default;

    virtual uint32_t GetExStyle() = 0;
    virtual void SetExStyle(uint32_t style) = 0;
    // Starts timer `id`, or restarts its period when it is already running;
    // false when no timer could be started.
    virtual bool SetTimer(int id, int milliseconds) = 0;
    // Harmless when the timer is not running.
    virtual void KillTimer(int id) = 0;
    // Ends the modal run of the box with `result`.
    virtual void EndDialog(intptr_t result) = 0;

    // The opacity call is optional on a platform, so it is looked up at run
    // time: a handle, null where the library is not there; the call, null where
    // the library lacks it; and the reference taken by the load is dropped again.
    virtual LibraryHandle LoadLayeredApi() = 0;
    virtual SetLayeredAttributesFn FindLayeredAttributes(LibraryHandle module) = 0;
    virtual void FreeLayeredApi(LibraryHandle module) = 0;
};

// The messages the procedure tells apart, with the window system's numbers.
enum AboutMessage : uint32_t {
    MSG_INITDIALOG = 0x0110,
    MSG_COMMAND = 0x0111,
    MSG_TIMER = 0x0113,
};

inline constexpr int FADE_TIMER_ID = 100;
inline constexpr int FADE_PERIOD_MS = 20;
inline constexpr int FADE_STEP = 5;
// The window system's LWA_ALPHA and WS_EX_LAYERED, under names of their own
// so that a shell may include its system's headers beside this one.
inline constexpr uint32_t OPACITY_BY_ALPHA = 2;
inline constexpr uint32_t LAYERED_WINDOW_STYLE = 0x80000;

// The fade state outlives each message and each opening of the box; the box is
// modal and exists at most once, so one set serves the whole program.
extern int32_t fadeAlpha;
extern bool fadingIn;
extern LibraryHandle layeredApiModule;
extern SetLayeredAttributesFn setLayeredAttributes;

// The box's message procedure: fades the box in from opening, and fades it out
// on IDOK or IDCANCEL, ending it with the timer id once it is transparent.
// Returns true when the message was handled (for a timer message: when it
// ended the box).
bool AboutDialogProc(AboutWindow& window, uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace quillet
