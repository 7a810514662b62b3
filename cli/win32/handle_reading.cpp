#include "cli/win32/handle_reading.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>

namespace quillet::cli {

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

int OpenForReading(const char* name, int* error) {
    const HANDLE file =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = static_cast<int>(GetLastError());
        return -1;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        *error = ERROR_TOO_MANY_OPEN_FILES;
        CloseHandle(file);
    }
    return descriptor;
}

int StandardInputDescriptor(int* error) {
    const int descriptor = _fileno(stdin);
    const HANDLE input = HandleOf(descriptor);
    if (descriptor < 0 || input == INVALID_HANDLE_VALUE || input == nullptr) {
        *error = ERROR_INVALID_HANDLE;
        return -1;
    }
    return descriptor;
}

int OpenInput(const char* name, bool* owned, int* error) {
    const int descriptor =
        name == nullptr ? StandardInputDescriptor(error) : OpenForReading(name, error);
    *owned = name != nullptr && descriptor >= 0;
    return descriptor;
}

long ReadSome(HANDLE input, unsigned char* destination, size_t capacity, int* error) {
    DWORD got = 0;
    const DWORD wanted = static_cast<DWORD>(std::min<size_t>(capacity, DWORD{1} << 30));
    if (!ReadFile(input, destination, wanted, &got, nullptr)) {
        const DWORD reason = GetLastError();
        if (reason == ERROR_BROKEN_PIPE || reason == ERROR_HANDLE_EOF) return 0;
        *error = static_cast<int>(reason);
        return -1;
    }
    // Also what a console gives for Ctrl+Z at the start of a line.
    return static_cast<long>(got);
}

long ReadFull(HANDLE input, unsigned char* destination, size_t capacity, int* error) {
    size_t filled = 0;
    while (filled < capacity) {
        const long got = ReadSome(input, destination + filled, capacity - filled, error);
        if (got < 0) return -1;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    return static_cast<long>(filled);
}

}  // namespace quillet::cli
