#include "platform/system_error.h"

#include <windows.h>

namespace quillet::platform {
namespace {

// The full stops a system text ends with: "." and, in Chinese, "。".
bool EndsASentence(wchar_t c) {
    return c == L'\n' || c == L'\r' || c == L' ' || c == L'.' || c == L'\u3002';
}

}  // namespace

// Asked for in UTF-16 and given back in the ANSI code page, the one the
// program's other texts and the file names it prints are in.
std::string SystemErrorText(int error) {
    wchar_t text[512] = L"";
    DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       static_cast<DWORD>(error), 0, text, sizeof text / sizeof text[0], nullptr);
    while (length > 0 && EndsASentence(text[length - 1])) --length;
    const int size = length == 0 ? 0
                                 : WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length),
                                                       nullptr, 0, nullptr, nullptr);
    if (size <= 0) return "error " + std::to_string(error);
    std::string converted(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), converted.data(), size, nullptr,
                        nullptr);
    return converted;
}

// A list made elsewhere may name files no Windows folder can hold ("a?b"):
// they are missing all the same.
bool IsNoSuchFile(int error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME;
}

}  // namespace quillet::platform
