#include "shell/qt/gui_thread_surface.h"

#include <QThread>
#include <algorithm>
#include <memory>

#include "shell/qt/input_view.h"

namespace quillet {

void GuiThreadSurface::RunOnWindowThread(const std::function<void()>& step) {
    if (QThread::currentThread() == window_.thread()) {
        step();
        return;
    }
    QMetaObject::invokeMethod(&window_, step, Qt::BlockingQueuedConnection);
}

int32_t GuiThreadSurface::TextLength(int id) {
    if (id == inputBoxId_ && inputBox_)
        return static_cast<int32_t>(std::min<size_t>(inputBox_->Document().Size(), INT32_MAX));
    return WindowThreadSurface::TextLength(id);
}

int32_t GuiThreadSurface::GetText(int id, char* buffer, int32_t capacity) {
    if (id == inputBoxId_ && inputBox_) {
        if (!buffer || capacity <= 0) return 0;
        size_t count = inputBox_->Document().Read(0, static_cast<size_t>(capacity) - 1, buffer);
        buffer[count] = '\0';
        return static_cast<int32_t>(count);
    }
    return WindowThreadSurface::GetText(id, buffer, capacity);
}

void GuiThreadSurface::SetText(int id, const char* text) {
    if (id == inputBoxId_ && inputBox_) {
        auto prepared = std::make_shared<InputView::PreparedText>(
            InputView::Prepare(text ? std::string_view(text) : std::string_view()));
        RunOnWindowThread([&] { inputBox_->SetPrepared(std::move(*prepared)); });
        return;
    }
    WindowThreadSurface::SetText(id, text);
}

}  // namespace quillet
