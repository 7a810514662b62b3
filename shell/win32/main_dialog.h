#pragma once

#include "shell/win32/win32_api.h"

namespace quillet {

// The main dialog: opens and closes with an animation, keeps its text and file
// controls in step with the checkboxes, runs every command through the front end
// and takes files dropped onto it.
INT_PTR CALLBACK MainDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace quillet
