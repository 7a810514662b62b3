#pragma once

#include "shell/win32/win32_api.h"

namespace quillet {

// The system's Open or Save dialog with one request record. The record points
// at the chooser's own buffers, so a chooser is used where it was built and is
// never copied or moved. It owns no heap memory and no window-system resources.
class FileChooser {
public:
    static constexpr int kFileTitleCapacity = 64;
    static constexpr int kPathCapacity = 260;
    // The longest initial name kept, terminator included: one byte less than
    // the path buffer would hold.
    static constexpr int kInitialNameBound = kPathCapacity - 1;

    // `filter` ("label\0pattern\0\0") and `defaultExtension` are referred to, not
    // copied, and must outlive the chooser; `initialFileName` is copied.
    FileChooser(bool open, HWND owner, const char* filter, const char* defaultExtension,
                const char* initialFileName);
    FileChooser(const FileChooser&) = delete;
    FileChooser(FileChooser&&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;
    FileChooser& operator=(FileChooser&&) = delete;

    // Runs the dialog modally; true when the user confirmed a file. Cancel and
    // any failure of the dialog look alike: false.
    bool Show();
    // The confirmed full path, NUL-terminated; meaningful after Show returned true.
    const char* GetPath() const { return request.lpstrFile; }

    bool open;
    char fileTitle[kFileTitleCapacity];
    char path[kPathCapacity];
    OPENFILENAMEA request;
};

}  // namespace quillet
