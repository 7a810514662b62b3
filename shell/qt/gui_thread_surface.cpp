#include "shell/qt/gui_thread_surface.h"

#include <QThread>
#include <algorithm>
#include <memory>
#include <type_traits>

#include "shell/qt/input_view.h"

namespace quillet {

template <typename Operation>
auto GuiThreadSurface::OnWindowThread(Operation operation) {
    using Result = std::invoke_result_t<Operation>;
    if (QThread::currentThread() == window_.thread()) return operation();
    if constexpr (std::is_void_v<Result>) {
        QMetaObject::invokeMethod(&window_, operation, Qt::BlockingQueuedConnection);
    } else {
        Result result{};
        QMetaObject::invokeMethod(
            &window_, [&] { result = operation(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

bool GuiThreadSurface::IsChecked(int id) {
    return OnWindowThread([&] { return target_.IsChecked(id); });
}

int32_t GuiThreadSurface::TextLength(int id) {
    if (id == inputBoxId_ && inputBox_)
        return static_cast<int32_t>(std::min<size_t>(inputBox_->Document().Size(), INT32_MAX));
    return OnWindowThread([&] { return target_.TextLength(id); });
}

int32_t GuiThreadSurface::GetText(int id, char* buffer, int32_t capacity) {
    if (id == inputBoxId_ && inputBox_) {
        if (!buffer || capacity <= 0) return 0;
        size_t count = inputBox_->Document().Read(0, static_cast<size_t>(capacity) - 1, buffer);
        buffer[count] = '\0';
        return static_cast<int32_t>(count);
    }
    return OnWindowThread([&] { return target_.GetText(id, buffer, capacity); });
}

void GuiThreadSurface::SetText(int id, const char* text) {
    if (id == inputBoxId_ && inputBox_) {
        auto prepared = std::make_shared<InputView::PreparedText>(
            InputView::Prepare(text ? std::string_view(text) : std::string_view()));
        OnWindowThread([&] { inputBox_->SetPrepared(std::move(*prepared)); });
        return;
    }
    OnWindowThread([&] { target_.SetText(id, text); });
}

void GuiThreadSurface::SetVisible(int id, bool shown) {
    OnWindowThread([&] { target_.SetVisible(id, shown); });
}

void GuiThreadSurface::Focus(int id) {
    OnWindowThread([&] { target_.Focus(id); });
}

void GuiThreadSurface::Warn(const char* text) {
    OnWindowThread([&] { target_.Warn(text); });
}

void GuiThreadSurface::Inform(const char* text) {
    OnWindowThread([&] { target_.Inform(text); });
}

void GuiThreadSurface::PostClose() {
    OnWindowThread([&] { target_.PostClose(); });
}

intptr_t GuiThreadSurface::RunModal(int templateId) {
    return OnWindowThread([&] { return target_.RunModal(templateId); });
}

bool GuiThreadSurface::ChooseFile(bool open, const char* filter, const char* defaultExtension,
                                  const char* initialFileName, char* path, int32_t capacity) {
    return OnWindowThread([&] {
        return target_.ChooseFile(open, filter, defaultExtension, initialFileName, path, capacity);
    });
}

}  // namespace quillet
