#pragma once

#include <csetjmp>

namespace quillet::cli {

// A mapped input file that shrinks while it is read raises SIGBUS at the first
// page past its new end. While a jump is armed, the signal returns control to
// it instead of ending the program, so the run can fail like any read error and
// remove its temporary output. The code between arming and disarming keeps no
// state that must be unwound: the codecs' frames are plain. Each thread arms
// its own guard; the signal goes to the thread that touched the page.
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
    // Arms the guard; call right after sigsetjmp(jump, 1) returned 0.
    void Arm();
    void Disarm();
};

}  // namespace quillet::cli
