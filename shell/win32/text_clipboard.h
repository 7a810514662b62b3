#pragma once

#include <string>
#include <string_view>

#include "shell/win32/win32_api.h"

namespace quillet {

// Puts a copied text on the clipboard twice over: as CF_UNICODETEXT, the text
// as the box shows it, and as CF_TEXT, the exact bytes, which a program that
// reads the ANSI text gets back unchanged. False when the clipboard or the
// memory for it could not be had; the clipboard is then left empty.
bool CopyTextToClipboard(HWND owner, std::string_view bytes, const std::u16string& shown);

}  // namespace quillet
