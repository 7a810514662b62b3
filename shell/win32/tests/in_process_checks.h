#pragma once

#include "shell/win32/tests/checks.h"

namespace quillet::driver {

// Runs the About box in this program, from its own copy of the resources, and
// dismisses it in each way a user can, to see it fade and end with 100.
void CheckAboutBox(Checks& checks);

// Runs the main dialog in this program to see the icon it sets, which the
// window system does not hand to other processes.
void CheckMainDialogIcon(Checks& checks);

}  // namespace quillet::driver
