#include "shell/common/window_thread_surface.h"

#include <type_traits>

namespace quillet {

template <typename Operation>
auto WindowThreadSurface::Forward(Operation operation) {
    using Result = std::invoke_result_t<Operation>;
    if constexpr (std::is_void_v<Result>) {
        RunOnWindowThread(operation);
    } else {
        Result result{};
        RunOnWindowThread([&] { result = operation(); });
        return result;
    }
}

bool WindowThreadSurface::IsChecked(int id) {
    return Forward([&] { return target_.IsChecked(id); });
}

int32_t WindowThreadSurface::TextLength(int id) {
    return Forward([&] { return target_.TextLength(id); });
}

int32_t WindowThreadSurface::GetText(int id, char* buffer, int32_t capacity) {
    return Forward([&] { return target_.GetText(id, buffer, capacity); });
}

void WindowThreadSurface::SetText(int id, const char* text) {
    Forward([&] { target_.SetText(id, text); });
}

void WindowThreadSurface::SetVisible(int id, bool shown) {
    Forward([&] { target_.SetVisible(id, shown); });
}

void WindowThreadSurface::Focus(int id) {
    Forward([&] { target_.Focus(id); });
}

void WindowThreadSurface::Warn(const char* text) {
    Forward([&] { target_.Warn(text); });
}

void WindowThreadSurface::Inform(const char* text) {
    Forward([&] { target_.Inform(text); });
}

void WindowThreadSurface::PostClose() {
    Forward([&] { target_.PostClose(); });
}

intptr_t WindowThreadSurface::RunModal(int templateId) {
    return Forward([&] { return target_.RunModal(templateId); });
}

bool WindowThreadSurface::ChooseFile(bool open, const char* filter, const char* defaultExtension,
                                     const char* initialFileName, char* path, int32_t capacity) {
    return Forward([&] {
        return target_.ChooseFile(open, filter, defaultExtension, initialFileName, path, capacity);
    });
}

}  // namespace quillet
