#include "shell/qt/gui_thread_surface.h"

#include <QThread>
#include <type_traits>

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
    return OnWindowThread([&] { return target_.TextLength(id); });
}

int32_t GuiThreadSurface::GetText(int id, char* buffer, int32_t capacity) {
    return OnWindowThread([&] { return target_.GetText(id, buffer, capacity); });
}

void GuiThreadSurface::SetText(int id, const char* text) {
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
