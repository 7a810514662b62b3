#include "platform/posix/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace quillet::platform {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Read by the handler, so set only while the signals are blocked.
char pendingPath[PATH_MAX + 1];
volatile sig_atomic_t havePath = 0;

void OnInterrupt(int signalNumber) {
    if (havePath) unlink(pendingPath);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

// Runs `change` with the signals held back, so the handler never sees a path
// half written.
template <class Change>
void WithSignalsBlocked(Change change) {
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    for (int signalNumber : kSignals) sigaddset(&blocked, signalNumber);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    change();
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

int CreateRemovedOnInterrupt(char* pattern, int flags) {
    static const bool installed = [] {
        for (int signalNumber : kSignals) {
            struct sigaction current = {};
            sigaction(signalNumber, nullptr, &current);
            // A signal the caller chose to ignore (nohup), or handles itself,
            // stays as it is.
            if (current.sa_handler != SIG_DFL || (current.sa_flags & SA_SIGINFO)) continue;
            struct sigaction action = {};
            action.sa_handler = OnInterrupt;
            sigemptyset(&action.sa_mask);
            sigaction(signalNumber, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
    if (std::strlen(pattern) > PATH_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    int descriptor = -1;
    WithSignalsBlocked([&] {
        descriptor = mkostemp(pattern, flags);
        if (descriptor < 0) return;
        std::strcpy(pendingPath, pattern);
        havePath = 1;
    });
    return descriptor;
}

void ForgetOnInterrupt() {
    WithSignalsBlocked([] { havePath = 0; });
}

InterruptsHeld::InterruptsHeld() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signalNumber : kSignals) sigaddset(&blocked, signalNumber);
    sigprocmask(SIG_BLOCK, &blocked, &previous_);
}

InterruptsHeld::~InterruptsHeld() {
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace quillet::platform
