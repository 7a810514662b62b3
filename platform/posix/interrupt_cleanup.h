#pragma once

#include <signal.h>

namespace quillet::platform {

// A run stopped by Ctrl-C, a hang-up or a kill must not leave its temporary
// output file behind: until Forget, the signals SIGINT, SIGTERM, SIGHUP and
// SIGQUIT remove the file named here and then end the program as they would
// have. One file at a time.
//
// Creates the file as mkostemp(pattern, flags) does, with the signals held back
// until its name is registered, so no signal falls between the two.
int CreateRemovedOnInterrupt(char* pattern, int flags);
void ForgetOnInterrupt();

// Holds those signals back while a target is written in place from its
// finished spool, so that Ctrl-C ends the run only once the file is whole
// again; one that came meanwhile takes effect when the hold ends.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};

}  // namespace quillet::platform
