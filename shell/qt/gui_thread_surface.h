#pragma once

#include <QObject>

#include "front/dialog_surface.h"

namespace quillet {

// A DialogSurface for a conversion running away from the window's thread:
// each operation is carried out on the thread of `window`, in order, and the
// caller waits for it, so that widgets are touched only there and the front
// end's steps and messages stay exactly as they are.
class GuiThreadSurface : public DialogSurface {
public:
    GuiThreadSurface(DialogSurface& target, QObject& window) : target_(target), window_(window) {}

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

private:
    template <typename Operation>
    auto OnWindowThread(Operation operation);

    DialogSurface& target_;
    QObject& window_;
};

}  // namespace quillet
