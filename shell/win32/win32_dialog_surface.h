#pragma once

#include <cstdint>

#include "front/dialog_surface.h"
#include "front/messages.h"
#include "shell/common/choose_file.h"
#include "shell/win32/about_dialog.h"
#include "shell/win32/file_chooser.h"
#include "shell/win32/win32_api.h"

namespace quillet {

// The front end's dialog operations over the real controls of one dialog, which
// also owns every message box and modal dialog they open. Each is one call of
// the window system, so the adapter is written out here in full.
class Win32DialogSurface final : public DialogSurface {
public:
    explicit Win32DialogSurface(HWND dialog) : dialog(dialog) {}

    bool IsChecked(int id) override { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
    int32_t TextLength(int id) override {
        return static_cast<int32_t>(SendDlgItemMessageA(dialog, id, WM_GETTEXTLENGTH, 0, 0));
    }
    int32_t GetText(int id, char* buffer, int32_t capacity) override {
        if (capacity <= 0) return 0;
        buffer[0] = '\0';
        return static_cast<int32_t>(GetDlgItemTextA(dialog, id, buffer, capacity));
    }
    void SetText(int id, const char* text) override { SetDlgItemTextA(dialog, id, text); }
    void SetVisible(int id, bool shown) override {
        ShowWindow(GetDlgItem(dialog, id), shown ? SW_SHOWNORMAL : SW_HIDE);
    }
    void Focus(int id) override { SetFocus(GetDlgItem(dialog, id)); }

    void Warn(const char* text) override {
        MessageBoxA(dialog, text, kAppCaption, MB_OK | MB_ICONWARNING);
    }
    void Inform(const char* text) override {
        MessageBoxA(dialog, text, kAppCaption, MB_OK | MB_ICONINFORMATION);
    }
    void PostClose() override { PostMessageA(dialog, WM_CLOSE, 0, 0); }
    intptr_t RunModal(int templateId) override {
        // The About box is the only dialog the front end opens.
        if (templateId != IDD_ABOUT) return -1;
        return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), dialog,
                               AboutDialogProc, 0);
    }
    bool ChooseFile(bool open, const char* filter, const char* defaultExtension,
                    const char* initialFileName, char* path, int32_t capacity) override {
        return ChooseFileWith<FileChooser>(dialog, open, filter, defaultExtension, initialFileName,
                                           path, capacity);
    }

    HWND dialog;
};

}  // namespace quillet
