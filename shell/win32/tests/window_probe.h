#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/win32/win32_api.h"

namespace quillet::driver {

// How long any one expected effect may take to show, under a slow emulator too.
inline constexpr DWORD kPatience = 15000;

// Polls `condition` every 10 ms until it holds or `timeoutMs` has passed.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kPatience);
void Pause(DWORD milliseconds);

// Text of a window of any process, as bytes in the ANSI code page.
std::string TextOf(HWND window);
void SetTextOf(HWND window, const std::string& text);
std::string ClassOf(HWND window);

// Visible top-level windows of `processId` with this class and, when given, this
// caption and owner.
std::vector<HWND> TopLevelWindows(DWORD processId, const char* className,
                                  const char* caption = nullptr, HWND owner = nullptr);
HWND WaitForTopLevel(DWORD processId, const char* className, const char* caption,
                     HWND owner = nullptr, DWORD timeoutMs = kPatience);

// The window with the keyboard focus in the thread that owns `window`.
HWND FocusIn(HWND window);

// The message text of a message box: its static text that is not the icon.
std::string MessageBoxText(HWND box);

// Puts a click on the button's queue, so that a handler that opens a modal box
// does not hold this program up.
void PostClick(HWND dialog, int id);

}  // namespace quillet::driver
