#pragma once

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

}  // namespace quillet::cli
