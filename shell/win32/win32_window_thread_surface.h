#pragma once

#include "shell/common/window_thread_surface.h"
#include "shell/win32/win32_api.h"

namespace quillet {

// The message the main dialog answers by running the step whose address is in
// lParam, a const std::function<void()>.
inline constexpr UINT kRunStepMessage = WM_APP + 1;

// Steps of a run on the worker thread, sent to the dialog's thread: a sent
// message is handled there, between other messages or inside a modal loop, and
// the sender waits until it has been.
class Win32WindowThreadSurface final : public WindowThreadSurface {
public:
    Win32WindowThreadSurface(DialogSurface& target, HWND dialog)
        : WindowThreadSurface(target), dialog_(dialog) {}

protected:
    void RunOnWindowThread(const std::function<void()>& step) override {
        if (GetWindowThreadProcessId(dialog_, nullptr) == GetCurrentThreadId()) {
            step();
            return;
        }
        SendMessageA(dialog_, kRunStepMessage, 0, reinterpret_cast<LPARAM>(&step));
    }

private:
    HWND dialog_;
};

}  // namespace quillet
