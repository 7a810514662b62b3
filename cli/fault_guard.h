#pragma once

namespace quillet::cli {

// A mapped input file that shrinks while it is read raises SIGBUS at the first
// page past its new end. RunFaultGuarded runs `body(context)` so that the
// signal returns control to it instead of ending the program: it then returns
// false, and the run can fail like any read error and remove its temporary
// output. The body keeps no state that must be unwound: the codecs' frames are
// plain. Where the input is never mapped, the body simply runs.
bool RunFaultGuarded(void (*body)(void* context), void* context);

// RunFaultGuarded for a body that reads many mapped inputs at once (the lanes
// of md5sum's workers) and runs again and again on one thread: after a fault,
// `*faultAddress` is the address whose page faulted, so that the caller can
// fail the one input it belongs to. Each thread guards its own bodies; the
// signal goes to the thread that touched the page.
bool RunFaultGuarded(void (*body)(void* context), void* context, const void** faultAddress);

// For a fault that hit none of the caller's inputs: ends the program by it,
// as it would have ended unguarded.
[[noreturn]] void DieOfFault();

// RunFaultGuarded for a callable.
template <class Body>
bool RunFaultGuarded(Body& body) {
    return RunFaultGuarded([](void* context) { (*static_cast<Body*>(context))(); }, &body);
}

template <class Body>
bool RunFaultGuarded(Body& body, const void** faultAddress) {
    return RunFaultGuarded([](void* context) { (*static_cast<Body*>(context))(); }, &body,
                           faultAddress);
}

}  // namespace quillet::cli
