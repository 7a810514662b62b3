#include "shell/win32/text_clipboard.h"

#include <cstring>

namespace quillet {
namespace {

// A movable block holding `size` bytes of `data` and a terminating zero of
// `terminator` bytes, as the clipboard takes it.
HGLOBAL BlockOf(const void* data, size_t size, size_t terminator) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size + terminator);
    if (block == nullptr) return nullptr;
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (size > 0) std::memcpy(bytes, data, size);
    std::memset(bytes + size, 0, terminator);
    GlobalUnlock(block);
    return block;
}

bool Put(UINT format, HGLOBAL block) {
    if (block == nullptr) return false;
    if (SetClipboardData(format, block) != nullptr) return true;
    GlobalFree(block);
    return false;
}

}  // namespace

bool CopyTextToClipboard(HWND owner, std::string_view bytes, const std::u16string& shown) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    bool copied = Put(CF_UNICODETEXT,
                      BlockOf(shown.data(), shown.size() * sizeof(char16_t), sizeof(char16_t))) &&
                  Put(CF_TEXT, BlockOf(bytes.data(), bytes.size(), 1));
    if (!copied) EmptyClipboard();
    CloseClipboard();
    return copied;
}

}  // namespace quillet
