#pragma once

#include <string>
#include <vector>

#include "shell/win32/win32_api.h"

namespace quillet::driver {

// Drops `paths` (ANSI) onto `dialog` as the shell would, with a DROPFILES block
// placed in the dialog's own process, where DragQueryFileA can read it. The
// block's memory is not the heap's, so DragFinish cannot give it back: a few
// bytes per drop stay with the program under test.
bool PostRemoteDrop(HANDLE process, HWND dialog, const std::vector<std::string>& paths);

}  // namespace quillet::driver
