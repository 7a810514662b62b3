#pragma once

#include <QObject>

#include "shell/common/window_thread_surface.h"

namespace quillet {

// The window-thread surface of the Qt shell: a step from another thread is
// queued to the thread of `window`, and the caller blocks until it has run.
class GuiThreadSurface final : public WindowThreadSurface {
public:
    GuiThreadSurface(DialogSurface& target, QObject& window)
        : WindowThreadSurface(target), window_(window) {}

protected:
    void RunOnWindowThread(const std::function<void()>& step) override;

private:
    QObject& window_;
};

}  // namespace quillet
