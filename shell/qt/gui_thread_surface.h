#pragma once

#include <QObject>

#include "front/dialog_surface.h"

namespace quillet {

class InputView;

// A DialogSurface for a conversion running away from the window's thread:
// each operation is carried out on the thread of `window`, in order, and the
// caller waits for it, so that widgets are touched only there and the front
// end's steps and messages stay exactly as they are.
//
// The input box is the exception: its bytes are read where they are, and a new
// text is built here and only handed over on the window's thread, so that a
// text of any size costs the window nothing. Its owner holds the box's edits
// while a run is under way, so the bytes cannot change under the reader.
class GuiThreadSurface : public DialogSurface {
public:
    GuiThreadSurface(DialogSurface& target, QObject& window) : target_(target), window_(window) {}

    void ReadInPlace(int id, InputView* box) {
        inputBoxId_ = id;
        inputBox_ = box;
    }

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
    int inputBoxId_ = -1;
    InputView* inputBox_ = nullptr;
};

}  // namespace quillet
