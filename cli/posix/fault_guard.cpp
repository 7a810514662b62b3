#include "cli/fault_guard.h"

#include <signal.h>

namespace quillet::cli {
namespace {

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

}  // namespace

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

}  // namespace quillet::cli

namespace quillet::cli {

bool RunFaultGuarded(void (*body)(void* context), void* context) {
    FaultGuard guard;
    if (sigsetjmp(guard.jump, 1) != 0) return false;
    guard.Arm();
    body(context);
    guard.Disarm();
    return true;
}

}  // namespace quillet::cli
