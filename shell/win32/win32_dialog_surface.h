#pragma once

#include <cstdint>

#include "front/dialog_surface.h"
#include "shell/win32/win32_api.h"

namespace quillet {

// The front end's dialog operations over the real controls of one dialog, which
// also owns every message box and modal dialog they open.
class Win32DialogSurface final : public DialogSurface {
public:
    explicit Win32DialogSurface(HWND dialog) : dialog(dialog) {}

    bool IsChecked(int id) override;
    int32_t TextLength(int id) override;
    int32_t GetText(int id, char* buffer, int32_t capacity) override;
    void SetText(int id, const char* text) override;
    void SetVisible(int id, bool shown) override;
    void Focus(int id) override;
    void Warn(const char* text) override;
    void Inform(const char* text) override;
    void PostClose() override;
    intptr_t RunModal(int templateId) override;
    bool ChooseFile(bool open, const char* filter, const char* defaultExtension,
                    const char* initialFileName, char* path, int32_t capacity) override;

    HWND dialog;
};

}  // namespace quillet
