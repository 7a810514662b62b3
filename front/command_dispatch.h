#pragma once

#include <cstdint>

#include "front/dialog_surface.h"

namespace quillet {

// Runs the action of the main dialog's control named by the low 16 bits of
// wParam. The notification code and lParam are ignored.
void OnCommand(DialogSurface& surface, uintptr_t wParam, intptr_t lParam);

}  // namespace quillet
