#include "shell/win32/tests/clipboard.h"

#include <cstring>

#include "shell/win32/tests/window_probe.h"

namespace quillet::driver {
namespace {

// The clipboard is one for the whole session: wait while another program has it open.
bool OpenTheClipboard() {
    return WaitUntil([] { return OpenClipboard(nullptr) != FALSE; }, 5000);
}

}  // namespace

bool PutOnClipboard(UINT format, const std::string& bytes) {
    size_t terminator = format == CF_UNICODETEXT ? 2 : 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + terminator);
    if (block == nullptr) return false;
    auto* data = static_cast<char*>(GlobalLock(block));
    std::memcpy(data, bytes.data(), bytes.size());
    std::memset(data + bytes.size(), 0, terminator);
    GlobalUnlock(block);
    if (!OpenTheClipboard()) {
        GlobalFree(block);
        return false;
    }
    EmptyClipboard();
    bool put = SetClipboardData(format, block) != nullptr;
    CloseClipboard();
    if (!put) GlobalFree(block);
    return put;
}

std::string ClipboardBytes(UINT format) {
    if (!OpenTheClipboard()) return "<clipboard busy>";
    std::string bytes = "<none>";
    if (HANDLE block = GetClipboardData(format)) {
        const char* data = static_cast<const char*>(GlobalLock(block));
        size_t size = GlobalSize(block);
        size_t length = 0;
        if (format == CF_UNICODETEXT) {
            while (length + 1 < size && (data[length] != 0 || data[length + 1] != 0)) length += 2;
        } else {
            length = strnlen(data, size);
        }
        bytes.assign(data, length);
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

void EmptyTheClipboard() {
    if (!OpenTheClipboard()) return;
    EmptyClipboard();
    CloseClipboard();
}

std::string Utf16Bytes(const std::string& text, UINT codePage) {
    int units =
        MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        units);
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
}

}  // namespace quillet::driver
