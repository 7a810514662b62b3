#include "platform/safe_file_writer.h"

#include <windows.h>

#include <memory>

#include "platform/win32/interrupt_cleanup.h"

namespace quillet::platform {
namespace {

// Attributes that describe the file rather than its bytes. ReplaceFile carries
// them over on Windows; Wine's does not, so they are set again after it.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Copied into the target at a time when it is written in place.
constexpr DWORD kCopyPieceSize = DWORD{1} << 20;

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

// The full path of a name: Wine's ReplaceFile refuses a bare file name.
std::string FullPathOf(const std::string& name) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(name.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? name : std::string(full, length);
}

// Gives a replaced file back the attributes its predecessor had.
void RestoreAttributes(const std::string& name, DWORD previous) {
    const DWORD now = GetFileAttributesA(name.c_str());
    if (now == INVALID_FILE_ATTRIBUTES || (now & kKeptAttributes) == (previous & kKeptAttributes)) {
        return;
    }
    SetFileAttributesA(name.c_str(), (now & ~kKeptAttributes) | (previous & kKeptAttributes));
}

// A file in the temporary folder that goes away with its handle.
HANDLE CreateUnnamedFile() {
    char folder[MAX_PATH + 1];
    char path[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    if (length == 0 || length > MAX_PATH || GetTempFileNameA(folder, "qlt", 0, path) == 0) {
        return INVALID_HANDLE_VALUE;
    }
    HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD reason = GetLastError();
        DeleteFileA(path);
        SetLastError(reason);
    }
    return file;
}

bool WriteAll(HANDLE file, const unsigned char* data, size_t size) {
    while (size > 0) {
        DWORD wanted = size > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(size);
        DWORD put = 0;
        if (!WriteFile(file, data, wanted, &put, nullptr)) return false;
        if (put == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        data += put;
        size -= put;
    }
    return true;
}

bool Rewind(HANDLE file) {
    LARGE_INTEGER start = {};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
}

// Whether a refused ReplaceFile leaves writing the file in place to do the
// job: another program holds the target open, or it may be written but not
// replaced. Both files are then as they were.
bool ReplaceMayFallBack(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_UNABLE_TO_REMOVE_REPLACED || error == ERROR_LOCK_VIOLATION;
}

// Overwrites the target from the start with the spool's bytes, cuts it to
// their length and flushes it. Written over rather than emptied first, so
// that the space it has is reused.
bool CopyInto(HANDLE target, HANDLE spool) {
    if (!Rewind(spool) || !Rewind(target)) return false;
    InterruptsHeld held;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kCopyPieceSize]);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(spool, buffer.get(), kCopyPieceSize, &got, nullptr)) return false;
        if (got == 0) break;
        if (!WriteAll(target, buffer.get(), got)) return false;
    }
    return SetEndOfFile(target) && FlushFileBuffers(target);
}

}  // namespace

SafeFileWriter::~SafeFileWriter() {
    Abandon();
}

bool SafeFileWriter::Open(const char* name, const FileIdentity* input) {
    return OpenFor(name, input, true);
}

bool SafeFileWriter::OpenFor(const char* name, const FileIdentity* input, bool spool) {
    route_ = WriteRoute::kNone;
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
        route_ = WriteRoute::kRename;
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
    // written at all? Kept open, with delete sharing so that it can still be
    // replaced, for a write in place should the replacement be refused.
    HANDLE existing =
        CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (existing == INVALID_HANDLE_VALUE) return Fail();
    if (GetFileType(existing) != FILE_TYPE_DISK) {
        handle_ = FromHandle(existing);
        route_ = WriteRoute::kStream;
        return true;
    }
    target_ = FromHandle(existing);
    mayWriteInPlace_ = true;
    BY_HANDLE_FILE_INFORMATION information = {};
    const bool oneLink =
        GetFileInformationByHandle(existing, &information) && information.nNumberOfLinks <= 1;
    // The input itself is written in place once it has been read: this run
    // holds it open, which would stand in the way of replacing it.
    const bool isInput =
        input != nullptr && input->SameAs(IdentityOfOpenFile(FromHandle(existing)));
    // ReplaceFile would replace a link rather than the file it names, and part
    // a file from its other hard links: those are written in place.
    if (oneLink && !isInput && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        HANDLE file = CreateRemovedOnInterrupt(FolderOf(targetName_), &temporaryName_);
        if (file != INVALID_HANDLE_VALUE) {
            handle_ = FromHandle(file);
            route_ = WriteRoute::kRename;
            flushOnCommit_ = true;
            return true;
        }
        // A folder we may not create files in still lets us write the file.
        if (GetLastError() != ERROR_ACCESS_DENIED) return Fail();
    }
    route_ = WriteRoute::kInPlace;
    return !spool || OpenSpool();
}

bool SafeFileWriter::OpenDescriptor(int, const FileIdentity*) {
    SetLastError(ERROR_INVALID_HANDLE);
    return Fail();
}

// Where an in-place write keeps the result until it is whole: beside the
// target when the folder lets us, else in the temporary folder.
bool SafeFileWriter::OpenSpool() {
    HANDLE spool = CreateRemovedOnInterrupt(FolderOf(targetName_), &temporaryName_);
    if (spool == INVALID_HANDLE_VALUE) spool = CreateUnnamedFile();
    if (spool == INVALID_HANDLE_VALUE) return Fail();
    handle_ = FromHandle(spool);
    flushOnCommit_ = false;
    return true;
}

bool SafeFileWriter::OpenStandardOutput(const FileIdentity* input) {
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
    // The input itself (">>f" with f the input): the result waits in a spool
    // until the input has been read.
    if (input != nullptr && input->SameAs(IdentityOfOpenFile(FromHandle(copy)))) {
        target_ = FromHandle(copy);
        writeAtPosition_ = true;
        route_ = WriteRoute::kInPlace;
        HANDLE spool = CreateUnnamedFile();
        if (spool == INVALID_HANDLE_VALUE) return Fail();
        handle_ = FromHandle(spool);
        return true;
    }
    handle_ = FromHandle(copy);
    route_ = WriteRoute::kStream;
    return true;
}

bool SafeFileWriter::WriteWhole(const char* name, const unsigned char* data, size_t size) {
    if (!OpenFor(name, nullptr, false)) return false;
    if (route_ != WriteRoute::kInPlace || AsHandle(handle_) != INVALID_HANDLE_VALUE) {
        return Write(data, size) && Commit();
    }
    HANDLE target = AsHandle(target_);
    bool written = false;
    {
        InterruptsHeld held;
        written = Rewind(target) && WriteAll(target, data, size) && SetEndOfFile(target) &&
                  FlushFileBuffers(target);
    }
    if (!written) return Fail();
    target_ = FromHandle(INVALID_HANDLE_VALUE);
    if (!CloseHandle(target)) return Fail();
    return true;
}

bool SafeFileWriter::Write(const unsigned char* data, size_t size) {
    if (AsHandle(handle_) == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return Fail();
    }
    if (!WriteAll(AsHandle(handle_), data, size)) {
        NoteRoomForBoth();
        return Fail();
    }
    return true;
}

// Copies the finished spool into the target: over its old content for a file
// the writer opened, at the stream's position for standard output.
bool SafeFileWriter::CopySpoolInPlace() {
    HANDLE spool = AsHandle(handle_);
    HANDLE target = AsHandle(target_);
    if (!writeAtPosition_) return CopyInto(target, spool);
    if (!Rewind(spool)) return false;
    InterruptsHeld held;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kCopyPieceSize]);
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(spool, buffer.get(), kCopyPieceSize, &got, nullptr)) return false;
        if (got == 0) return true;
        if (!WriteAll(target, buffer.get(), got)) return false;
    }
}

bool SafeFileWriter::Commit() {
    HANDLE file = AsHandle(handle_);
    if (file == INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return Fail();
    }
    if (flushOnCommit_ && !FlushFileBuffers(file)) {
        NoteRoomForBoth();
        return Fail();
    }
    if (route_ == WriteRoute::kRename) {
        handle_ = FromHandle(INVALID_HANDLE_VALUE);
        if (!CloseHandle(file)) return Fail();
        if (!mayWriteInPlace_) {
            if (!MoveFileExA(temporaryName_.c_str(), targetName_.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                return Fail();
            }
            ForgetOnInterrupt();
            temporaryName_.clear();
            return true;
        }
        // Keeps the target's ACLs, attributes, streams and creation time.
        const DWORD attributes = GetFileAttributesA(targetName_.c_str());
        if (ReplaceFileA(FullPathOf(targetName_).c_str(), FullPathOf(temporaryName_).c_str(),
                         nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                         nullptr, nullptr)) {
            ForgetOnInterrupt();
            temporaryName_.clear();
            RestoreAttributes(targetName_, attributes);
            return true;
        }
        const DWORD reason = GetLastError();
        // The target is gone and the new content still under its temporary
        // name: give it the target's name as a plain rename would.
        if (reason == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
            if (!MoveFileExA(temporaryName_.c_str(), targetName_.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
                return Fail();
            }
            ForgetOnInterrupt();
            temporaryName_.clear();
            RestoreAttributes(targetName_, attributes);
            return true;
        }
        if (!ReplaceMayFallBack(reason)) {
            SetLastError(reason);
            return Fail();
        }
        route_ = WriteRoute::kInPlace;
    } else if (route_ == WriteRoute::kInPlace && !temporaryName_.empty()) {
        // The spool beside the target was opened for writing only.
        handle_ = FromHandle(INVALID_HANDLE_VALUE);
        if (!CloseHandle(file)) return Fail();
    }
    if (route_ == WriteRoute::kInPlace && !temporaryName_.empty()) {
        file = CreateFileA(temporaryName_.c_str(), GENERIC_READ, FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return Fail();
        handle_ = FromHandle(file);
    }
    if (route_ == WriteRoute::kInPlace && !CopySpoolInPlace()) return Fail();
    handle_ = FromHandle(INVALID_HANDLE_VALUE);
    if (!CloseHandle(file)) return Fail();
    if (AsHandle(target_) != INVALID_HANDLE_VALUE) {
        HANDLE target = AsHandle(target_);
        target_ = FromHandle(INVALID_HANDLE_VALUE);
        if (!CloseHandle(target)) return Fail();
    }
    if (!temporaryName_.empty()) {
        DeleteFileA(temporaryName_.c_str());
        ForgetOnInterrupt();
        temporaryName_.clear();
    }
    return true;
}

void SafeFileWriter::NoteRoomForBoth() {
    const DWORD reason = GetLastError();
    if ((reason == ERROR_DISK_FULL || reason == ERROR_HANDLE_DISK_FULL) && mayWriteInPlace_ &&
        !temporaryName_.empty() && !writeAtPosition_) {
        neededRoomForBoth_ = true;
    }
    SetLastError(reason);
}

bool SafeFileWriter::Fail() {
    if (error_ == 0) error_ = static_cast<int>(GetLastError());
    Abandon();
    return false;
}

void SafeFileWriter::Abandon() {
    if (AsHandle(handle_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(handle_));
    handle_ = FromHandle(INVALID_HANDLE_VALUE);
    if (AsHandle(target_) != INVALID_HANDLE_VALUE) CloseHandle(AsHandle(target_));
    target_ = FromHandle(INVALID_HANDLE_VALUE);
    if (!temporaryName_.empty()) {
        DeleteFileA(temporaryName_.c_str());
        ForgetOnInterrupt();
        temporaryName_.clear();
    }
}

}  // namespace quillet::platform
