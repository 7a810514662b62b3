#include "shell/win32/win32_dialog_surface.h"

#include "front/messages.h"
#include "shell/common/choose_file.h"
#include "shell/win32/about_dialog.h"
#include "shell/win32/file_chooser.h"

namespace quillet {

bool Win32DialogSurface::IsChecked(int id) {
    return IsDlgButtonChecked(dialog, id) == BST_CHECKED;
}

int32_t Win32DialogSurface::TextLength(int id) {
    return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, WM_GETTEXTLENGTH, 0, 0));
}

int32_t Win32DialogSurface::GetText(int id, char* buffer, int32_t capacity) {
    if (capacity <= 0) return 0;
    buffer[0] = '\0';
    return static_cast<int32_t>(GetDlgItemTextA(dialog, id, buffer, capacity));
}

void Win32DialogSurface::SetText(int id, const char* text) {
    SetDlgItemTextA(dialog, id, text);
}

void Win32DialogSurface::SetVisible(int id, bool shown) {
    ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOWNORMAL : SW_HIDE);
}

void Win32DialogSurface::Focus(int id) {
    SetFocus(GetDlgItem(dialog, id));
}

void Win32DialogSurface::Warn(const char* text) {
    MessageBoxA(dialog, text, kAppCaption, MB_OK | MB_ICONWARNING);
}

void Win32DialogSurface::Inform(const char* text) {
    MessageBoxA(dialog, text, kAppCaption, MB_OK | MB_ICONINFORMATION);
}

void Win32DialogSurface::PostClose() {
    PostMessageA(dialog, WM_CLOSE, 0, 0);
}

intptr_t Win32DialogSurface::RunModal(int templateId) {
    // The About box is the only dialog the front end opens.
    if (templateId != IDD_ABOUT) return -1;
    return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), dialog,
                           AboutDialogProc, 0);
}

bool Win32DialogSurface::ChooseFile(bool open, const char* filter, const char* defaultExtension,
                                    const char* initialFileName, char* path, int32_t capacity) {
    return ChooseFileWith<FileChooser>(dialog, open, filter, defaultExtension, initialFileName,
                                       path, capacity);
}

}  // namespace quillet
