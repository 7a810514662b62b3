#include "platform/input_file.h"

#include <windows.h>

#include <algorithm>

namespace quillet::platform {
namespace {

HANDLE AsHandle(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace

InputFile::~InputFile() {
    if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
}

bool InputFile::Open(const char* name) {
    // Without backup semantics a folder cannot be opened, so it fails here.
    HANDLE file =
        CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = static_cast<int>(GetLastError());
        return false;
    }
    handle_ = reinterpret_cast<intptr_t>(file);
    kind_ = GetFileType(file) == FILE_TYPE_DISK ? FileKind::kRegular : FileKind::kOther;
    // The whole 64-bit size: its low half alone makes a file of 4 GiB + 10
    // bytes look like one of 10.
    LARGE_INTEGER size;
    if (kind_ == FileKind::kRegular) {
        if (!GetFileSizeEx(file, &size)) {
            error_ = static_cast<int>(GetLastError());
            return false;
        }
        reportedSize_ = size.QuadPart;
    }
    return true;
}

int64_t InputFile::Read(unsigned char* destination, size_t capacity) {
    DWORD wanted = static_cast<DWORD>(std::min<size_t>(capacity, DWORD{1} << 30));
    DWORD got = 0;
    if (!ReadFile(AsHandle(handle_), destination, wanted, &got, nullptr)) {
        error_ = static_cast<int>(GetLastError());
        return -1;
    }
    return got;
}

}  // namespace quillet::platform
