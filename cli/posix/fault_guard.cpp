#include "cli/fault_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <cstdlib>

namespace quillet::cli {
namespace {

// While a jump is armed, SIGBUS on this thread returns control to it.
class FaultGuard {
public:
    // Installs the handler once.
    FaultGuard();
    ~FaultGuard();
    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;

    sigjmp_buf jump;
    // The address whose page faulted, once the jump is taken.
    const void* volatile faultAddress = nullptr;
    // Arms the guard; call right after sigsetjmp(jump, ...) returned 0.
    void Arm();
    void Disarm();
};

thread_local FaultGuard* armedGuard = nullptr;

void OnBusError(int signalNumber, siginfo_t* info, void* /*context*/) {
    if (armedGuard != nullptr) {
        FaultGuard* guard = armedGuard;
        armedGuard = nullptr;
        guard->faultAddress = info->si_addr;
        siglongjmp(guard->jump, 1);
    }
    // Not ours: die of it as the program would have.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

FaultGuard::FaultGuard() {
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, nullptr);
        return true;
    }();
    (void)installed;
}

FaultGuard::~FaultGuard() {
    Disarm();
}

void FaultGuard::Arm() {
    armedGuard = this;
}

void FaultGuard::Disarm() {
    if (armedGuard == this) armedGuard = nullptr;
}

}  // namespace

bool RunFaultGuarded(void (*body)(void* context), void* context) {
    FaultGuard guard;
    if (sigsetjmp(guard.jump, 1) != 0) return false;
    guard.Arm();
    body(context);
    guard.Disarm();
    return true;
}

bool RunFaultGuarded(void (*body)(void* context), void* context, const void** faultAddress) {
    FaultGuard guard;
    // The signal mask is not saved, which would cost a system call each run;
    // the signal, blocked while its handler ran, is unblocked after a jump.
    if (sigsetjmp(guard.jump, 0) != 0) {
        sigset_t busError;
        sigemptyset(&busError);
        sigaddset(&busError, SIGBUS);
        pthread_sigmask(SIG_UNBLOCK, &busError, nullptr);
        *faultAddress = guard.faultAddress;
        return false;
    }
    guard.Arm();
    body(context);
    guard.Disarm();
    return true;
}

void DieOfFault() {
    signal(SIGBUS, SIG_DFL);
    raise(SIGBUS);
    // Should the signal be ignored or blocked after all.
    std::abort();
}

}  // namespace quillet::cli
