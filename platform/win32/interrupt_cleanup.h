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

}  // namespace quillet::platform
