#pragma once

#include <string>

#include "shell/win32/win32_api.h"

namespace quillet::driver {

// Replaces the clipboard's contents with `bytes` and a terminating NUL in
// `format` (CF_TEXT: ANSI bytes; CF_UNICODETEXT: UTF-16 code units as bytes).
bool PutOnClipboard(UINT format, const std::string& bytes);
// The clipboard's data in `format` up to its first NUL (a NUL code unit for
// CF_UNICODETEXT), or "<none>".
std::string ClipboardBytes(UINT format);
// Empties the clipboard, so that a copy that puts nothing there shows.
void EmptyTheClipboard();

// UTF-16 of a UTF-8 or ANSI text, as little-endian bytes.
std::string Utf16Bytes(const std::string& text, UINT codePage);

}  // namespace quillet::driver
