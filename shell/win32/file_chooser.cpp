#include "shell/win32/file_chooser.h"

#include <cstddef>

namespace quillet {
namespace {

// The record in its form that ends after lpTemplateName, which every version of
// the common dialogs accepts (76 bytes on 32-bit Windows).
constexpr DWORD kRequestSize = offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR);
#ifndef _WIN64
static_assert(kRequestSize == 76);
#endif

constexpr DWORD kOpenFlags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
constexpr DWORD kSaveFlags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
static_assert(kOpenFlags == 0x1800 && kSaveFlags == 0x802);

}  // namespace

FileChooser::FileChooser(bool open, HWND owner, const char* filter, const char* defaultExtension,
                         const char* initialFileName)
    : open(open), fileTitle{}, path{}, request{} {
    lstrcpynA(path, initialFileName != nullptr ? initialFileName : "", kInitialNameBound);

    ZeroMemory(&request, sizeof request);
    request.lStructSize = kRequestSize;
    request.hwndOwner = owner;
    request.lpstrFilter = filter;
    request.nFilterIndex = 0;
    request.lpstrFile = path;
    request.nMaxFile = kPathCapacity;
    request.lpstrFileTitle = fileTitle;
    request.nMaxFileTitle = kFileTitleCapacity;
    request.lpstrInitialDir = nullptr;
    request.Flags = open ? kOpenFlags : kSaveFlags;
    request.lpstrDefExt = defaultExtension;
}

bool FileChooser::Show() {
    BOOL confirmed = open ? GetOpenFileNameA(&request) : GetSaveFileNameA(&request);
    return confirmed != 0;
}

}  // namespace quillet
