#pragma once

#include "shell/win32/win32_api.h"

namespace quillet {

// The read-only output box: a control of its own over the shared text view
// model, in place of an edit control, which grows slow with megabytes of text.
// It keeps the result's bytes as they are and draws only the lines on screen,
// so a result of any size shows at once. It scrolls by its scroll bars, the
// wheel and the keys; the mouse and Shift with the keys select, a double click
// selects a line, Ctrl+A selects all and Ctrl+C (or WM_COPY) copies. It
// answers WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH in bytes, EM_GETSEL and
// EM_SETSEL in byte offsets, and EM_GETLINECOUNT, as the edit control it
// replaces.

// Puts an output view in the place of the dialog's control `id`: the same
// position, size, styles, font and place in the Tab order. Returns the view.
HWND ReplaceWithOutputView(HWND dialog, int id);

}  // namespace quillet
