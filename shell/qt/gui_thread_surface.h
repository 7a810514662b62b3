#pragma once

#include <QObject>

#include "shell/common/window_thread_surface.h"

namespace quillet {

class InputView;

// The window-thread surface of the Qt shell: a step from another thread is
// queued to the thread of `window`, and the caller blocks until it has run.
//
// The input box is the exception: its bytes are read where they are, and a new
// text is built here and only handed over on the window's thread, so that a
// text of any size costs the window nothing. Its owner holds the box's edits
// while a run is under way, so the bytes cannot change under the reader.
class GuiThreadSurface final : public WindowThreadSurface {
public:
    GuiThreadSurface(DialogSurface& target, QObject& window)
        : WindowThreadSurface(target), window_(window) {}

    void ReadInPlace(int id, InputView* box) {
        inputBoxId_ = id;
        inputBox_ = box;
    }

    int32_t TextLength(int id) override;
    int32_t GetText(int id, char* buffer, int32_t capacity) override;
    void SetText(int id, const char* text) override;

protected:
    void RunOnWindowThread(const std::function<void()>& step) override;

private:
    QObject& window_;
    int inputBoxId_ = -1;
    InputView* inputBox_ = nullptr;
};

}  // namespace quillet
