#include "platform/safe_file_writer.h"

#include <windows.h>

#include "platform/win32/interrupt_cleanup.h"

namespace quillet::platform {
namespace {

// Attributes that describe the file rather than its bytes, which its
// replacement takes over.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

HANDLE AsHandle(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

intptr_t FromHandle(HANDLE handle) {
    return reinterpret_cast<intptr_t>(handle);
}

// The folder part of a path, with its separator, or "" for a bare name.
std::string FolderOf(const std::string& path) {
    size_t separator = path.find_last_of("\\/:");
    return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

}  // namespace

SafeFileWriter::~SafeFileWriter() {
    Abandon();
}

bool SafeFileWriter::Open(const char* name) {
    if (name == nullptr || name[0] == '\0') {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return Fail();
    }
    targetName_ = name;
    DWORD attributes = GetFileAttributesA(name);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) return Fail();
        HANDLE file = CreateRemovedOnInterrupt(FolderOf(targetName_), &temporaryName_);
        if (file == INVALID_HANDLE_VALUE) return Fail();
        handle_ = FromHandle(file);
        flushOnCommit_ = true;
        return true;
    }
    // A read-only file is refused, as a redirect would refuse it. Asked
    // outright, since Wine run by root would open it for writing all the same.
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return Fail();
    }
    // Opening the file for writing asks what a redirect would: may it be
    // written at all?
    HANDLE existing = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    if (existing == INVALID_HANDLE_VALUE) return Fail();
    const bool regular = GetFileType(existing) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool oneLink =
        GetFileInformationByHandle(existing, &information) && information.nNumberOfLinks <= 1;
    // A rename would replace a link rather than the file it names, and part a
    // file from its other hard links: those, and devices, are written in place.
    if (regular && oneLink && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        HANDLE file = CreateRemovedOnInterrupt(FolderOf(targetName_), &temporaryName_);
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(existing);
            handle_ = FromHandle(file);
            flushOnCommit_ = true;
            return true;
        }
        // A folder we may not create files in still lets us write the file.
        if (GetLastError() != ERROR_ACCESS_DENIED) {
            DWORD reason = GetLastError();
            CloseHandle(existing);
            SetLastError(reason);
            return Fail();
        }
    }
    handle_ = FromHandle(existing);
    if (regular && !SetEndOfFile(existing)) return Fail();
    flushOnCommit_ = regular;
    return true;
}

bool SafeFileWriter::OpenStandardOutput() {
    targetName_.clear();
    // A copy of the handle, which shares the stream's position: closing it
    // leaves the stream open.
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    HANDLE copy = INVALID_HANDLE_VALUE;
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return Fail();
    }
    if (!DuplicateHandle(GetCurrentProcess(), output, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        return Fail();
    }
    handle_ = FromHandle(copy);
    return true;
}

bool SafeFileWriter::Write(const unsigned char* data, size_t size) {
    if (AsHandle(handle_) == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return Fail();
    }
    while (size > 0) {
        DWORD wanted = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(AsHandle(handle_), data, wanted, &put, nullptr)) return Fail();
        if (put == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return Fail();
        }
        data += put;
        size -= put;
    }
    return true;
}

bool SafeFileWriter::Commit() {
    HANDLE file = AsHandle(handle_);
    if (file == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return Fail();
    }
    if (flushOnCommit_ && !FlushFileBuffers(file)) return Fail();
    handle_ = FromHandle(INVALID_HANDLE_VALUE);
    if (!CloseHandle(file)) return Fail();
    if (temporaryName_.empty()) return true;
    const DWORD replaced = GetFileAttributesA(targetName_.c_str());
    if (!MoveFileExA(temporaryName_.c_str(), targetName_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return Fail();
    }
    ForgetOnInterrupt();
    temporaryName_.clear();
    if (replaced != INVALID_FILE_ATTRIBUTES && (replaced & kKeptAttributes) != 0) {
        SetFileAttributesA(targetName_.c_str(), replaced & kKeptAttributes);
    }
    return true;
}

bool SafeFileWriter::Fail() {
    if (error_ == 0) error_ = static_cast<int>(GetLastError());
    Abandon();
    return false;
}

void SafeFileWriter::Abandon() {
    if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
    handle_ = FromHandle(INVALID_HANDLE_VALUE);
    if (!temporaryName_.empty()) {
        DeleteFileA(temporaryName_.c_str());
        ForgetOnInterrupt();
        temporaryName_.clear();
    }
}

}  // namespace quillet::platform
