#pragma once

#include <windows.h>

#include <string>

namespace quillet::platform {

// A run stopped by Ctrl+C, Ctrl+Break or a closed console window must not
// leave its temporary output file behind: until Forget, the console control
// handler removes the file named here and then ends the program with the
// exit code of an interrupt, STATUS_CONTROL_C_EXIT. One file at a time.
//
// Creates a file of a short unique name in `folder` ("" for the current one),
// open for writing, with the handler held back until its name is registered,
// so that no interrupt falls between the two. Returns INVALID_HANDLE_VALUE
// with the system's error set when it cannot.
HANDLE CreateRemovedOnInterrupt(const std::string& folder, std::string* name);
void ForgetOnInterrupt();

// Holds the handler back while a target is written in place from its finished
// spool, so that Ctrl+C ends the run only once the file is whole again.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

}  // namespace quillet::platform
