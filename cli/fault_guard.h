#pragma once

#ifndef _WIN32
#include <setjmp.h>
#endif

namespace quillet::cli {

// A mapped input file that shrinks while it is read raises SIGBUS at the first
// page past its new end. RunFaultGuarded runs `body(context)` so that the
// signal returns control to it instead of ending the program: it then returns
// false, and the run can fail like any read error and remove its temporary
// output. The body keeps no state that must be unwound: the codecs' frames are
// plain. Where the input is never mapped, the body simply runs.
bool RunFaultGuarded(void (*body)(void* context), void* context);

// RunFaultGuarded for a callable.
template <class Body>
bool RunFaultGuarded(Body& body) {
    return RunFaultGuarded([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}

#ifndef _WIN32
// The guard itself, for a caller that must know which page faulted (a lane of
// many mapped files). While a jump is armed, SIGBUS returns control to it. Each
// thread arms its own guard; the signal goes to the thread that touched the page.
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
#endif

}  // namespace quillet::cli
