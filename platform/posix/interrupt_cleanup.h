#pragma once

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

}  // namespace quillet::platform
