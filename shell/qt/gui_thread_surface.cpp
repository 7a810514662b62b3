#include "shell/qt/gui_thread_surface.h"

#include <QThread>

namespace quillet {

void GuiThreadSurface::RunOnWindowThread(const std::function<void()>& step) {
    if (QThread::currentThread() == window_.thread()) {
        step();
        return;
    }
    QMetaObject::invokeMethod(&window_, step, Qt::BlockingQueuedConnection);
}

}  // namespace quillet
