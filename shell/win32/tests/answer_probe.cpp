#include "shell/win32/tests/answer_probe.h"

#include <algorithm>

namespace quillet::driver {
namespace {

constexpr DWORD kInterval = 200;
// Long enough for any stall a check could see; the probe waits it out.
constexpr UINT kLongestWait = 600000;

}  // namespace

double NowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / ticksPerMs;
}

AnswerProbe::AnswerProbe(HWND window)
    : window_(window), stop_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = CreateThread(nullptr, 0, Ask, this, 0, nullptr);
}

AnswerProbe::~AnswerProbe() {
    Stop();
    CloseHandle(stop_);
}

double AnswerProbe::Stop() {
    if (thread_ != nullptr) {
        SetEvent(stop_);
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        thread_ = nullptr;
    }
    return longest_;
}

DWORD WINAPI AnswerProbe::Ask(void* context) {
    auto* probe = static_cast<AnswerProbe*>(context);
    do {
        double asked = NowMs();
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutA(probe->window_, WM_NULL, 0, 0, SMTO_NORMAL, kLongestWait,
                                 &ignored) &&
            !IsWindow(probe->window_)) {
            break;
        }
        probe->longest_ = std::max(probe->longest_, NowMs() - asked);
    } while (WaitForSingleObject(probe->stop_, kInterval) == WAIT_TIMEOUT);
    return 0;
}

}  // namespace quillet::driver
