#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace quillet::platform {

// Windows hands out no descriptor numbers that a closed standard stream could
// pass on, and has no file names for the streams.
void ReserveClosedStandardStreams() {}

bool StandardStreamWasClosed(int) {
    return false;
}

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

int StandardStreamNamed(const char*) {
    return -1;
}

int DescriptorNamed(const char*) {
    return -1;
}

void WriteToStandardError(const std::string& text) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (error != nullptr && error != INVALID_HANDLE_VALUE && GetConsoleMode(error, &mode)) {
        const int length =
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
        DWORD written = 0;
        if (length > 0 &&
            MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                                length) == length &&
            WriteConsoleW(error, wide.data(), static_cast<DWORD>(length), &written, nullptr)) {
            return;
        }
    }
    // The C runtime buffers a redirected standard error in full; a message
    // must come out now, in its place among the lines on standard output.
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace quillet::platform
