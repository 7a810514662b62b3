#include "cli/fault_guard.h"

#include <signal.h>

namespace quillet::cli {
namespace {

sigjmp_buf* armedJump = nullptr;

void OnBusError(int signalNumber) {
    if (armedJump != nullptr) siglongjmp(*armedJump, 1);
    // Not ours: die of it as the program would have.
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

}  // namespace

FaultGuard::FaultGuard() {
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_handler = OnBusError;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, nullptr);
        return true;
    }();
    (void)installed;
}

FaultGuard::~FaultGuard() {
    armedJump = nullptr;
}

void FaultGuard::Arm() {
    armedJump = &jump;
}

}  // namespace quillet::cli
