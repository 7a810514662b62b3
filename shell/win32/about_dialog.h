#pragma once

#include "shell/win32/win32_api.h"

namespace quillet {

// The About box's dialog procedure: the shared fade (shell/common) over the real
// box. It fades in when it opens and out when it is dismissed, and ends only on
// the last step of the fade-out, with the fade timer's id, 100.
INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace quillet
