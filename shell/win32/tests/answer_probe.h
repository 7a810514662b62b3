#pragma once

#include "shell/win32/win32_api.h"

namespace quillet::driver {

// Asks a window of another process for WM_NULL every 200 ms from a thread of
// its own, as the window system does to tell that a window is not responding,
// and keeps the longest wait for an answer.
class AnswerProbe {
public:
    explicit AnswerProbe(HWND window);
    ~AnswerProbe();
    AnswerProbe(const AnswerProbe&) = delete;
    AnswerProbe& operator=(const AnswerProbe&) = delete;

    // Stops asking once the question under way is answered; returns the
    // longest wait in milliseconds.
    double Stop();

private:
    static DWORD WINAPI Ask(void* probe);

    HWND window_;
    HANDLE stop_;
    HANDLE thread_;
    double longest_ = 0;
};

// Milliseconds on a steady clock.
double NowMs();

}  // namespace quillet::driver
