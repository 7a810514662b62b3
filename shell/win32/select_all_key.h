#pragma once

#include "shell/win32/win32_api.h"

namespace quillet {

// Makes Ctrl+A select the whole text of an edit control, which older edit
// controls (and Wine's) leave undone.
void AddSelectAllKey(HWND edit);

}  // namespace quillet
