#pragma once

#include "shell/win32/win32_api.h"

namespace quillet {

// Makes every button and checkbox of `dialog` ignore the mouse, the space bar
// and BM_CLICK while `*busy` holds, so that a press neither runs a command nor
// ticks a box meanwhile. `busy` must outlive the dialog's controls.
void IgnorePressesWhileBusy(HWND dialog, const bool* busy);

}  // namespace quillet
