#include "cli/fault_guard.h"

#include <setjmp.h>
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

void InstallHandlerOnce() {
    static const bool installed = [] {
        struct sigaction action = {};
        action.sa_handler = OnBusError;
        sigemptyset(&action.sa_mask);
        sigaction(SIGBUS, &action, nullptr);
        return true;
    }();
    (void)installed;
}

}  // namespace

bool RunFaultGuarded(void (*body)(void* context), void* context) {
    InstallHandlerOnce();
    sigjmp_buf jump;
    if (sigsetjmp(jump, 1) != 0) {
        armedJump = nullptr;
        return false;
    }
    armedJump = &jump;
    body(context);
    armedJump = nullptr;
    return true;
}

}  // namespace quillet::cli
