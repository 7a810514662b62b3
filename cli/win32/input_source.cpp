#include "cli/input_source.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace quillet::cli {
namespace {

HANDLE HandleOf(int descriptor) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Reads until `capacity` bytes are in or the input ends, so that a pipe's
// small pieces still reach the coders as large ones. A pipe whose writer has
// gone reports that as an error; it is the end of the input. Returns the count
// read, or -1 with `error` set.
long ReadFull(HANDLE input, unsigned char* destination, size_t capacity, int* error) {
    size_t filled = 0;
    while (filled < capacity) {
        DWORD got = 0;
        if (!ReadFile(input, destination + filled, static_cast<DWORD>(capacity - filled), &got,
                      nullptr)) {
            const DWORD reason = GetLastError();
            if (reason == ERROR_BROKEN_PIPE || reason == ERROR_HANDLE_EOF) break;
            *error = static_cast<int>(reason);
            return -1;
        }
        // Also what a console gives for Ctrl+Z at the start of a line.
        if (got == 0) break;
        filled += got;
    }
    return static_cast<long>(filled);
}

}  // namespace

InputSource::~InputSource() {
    if (ownsDescriptor_) _close(descriptor_);
}

bool InputSource::Open(const char* name) {
    if (name == nullptr) {
        descriptor_ = _fileno(stdin);
        // A program started without standard input has no handle behind it.
        const HANDLE input = HandleOf(descriptor_);
        if (input == INVALID_HANDLE_VALUE || input == nullptr) {
            error_ = ERROR_INVALID_HANDLE;
            return false;
        }
    } else {
        // Others may go on writing or renaming the file while it is read, as on
        // POSIX systems; without backup semantics a folder fails here.
        const HANDLE file =
            CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            error_ = static_cast<int>(GetLastError());
            return false;
        }
        descriptor_ = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
        if (descriptor_ < 0) {
            error_ = ERROR_TOO_MANY_OPEN_FILES;
            CloseHandle(file);
            return false;
        }
        ownsDescriptor_ = true;
    }
    buffer_.reset(new unsigned char[kPieceSize]);
    return true;
}

long InputSource::Next(const unsigned char** piece) {
    if (countingLines_) tally_.Add(buffer_.get(), bufferedLength_);
    bufferedLength_ = 0;
    *piece = buffer_.get();
    const long got = ReadFull(HandleOf(descriptor_), buffer_.get(), kPieceSize, &error_);
    if (got > 0) bufferedLength_ = static_cast<size_t>(got);
    return got;
}

// Every input is read once, in order, so its line ends are counted as it goes.
void InputSource::KeepTrackOfLines() {
    countingLines_ = true;
}

bool InputSource::Locate(uint64_t offset, TextPosition* position) {
    return countingLines_ && tally_.PlaceAcross(offset, buffer_.get(), bufferedLength_, position);
}

}  // namespace quillet::cli
