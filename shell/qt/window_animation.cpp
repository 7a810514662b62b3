#include "shell/qt/window_animation.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace quillet {
namespace {

constexpr std::chrono::milliseconds kFrame{10};

// The centred part of `size` that `fraction` (0 to 1) of the way shows.
QRect CentredPart(QSize size, double fraction) {
    int width = std::max(1, static_cast<int>(size.width() * fraction + 0.5));
    int height = std::max(1, static_cast<int>(size.height() * fraction + 0.5));
    return QRect((size.width() - width) / 2, (size.height() - height) / 2, width, height);
}

// Calls `step` with the fraction of `duration` that has passed, frame by frame,
// until it reaches 1. Timers and painting go on; user input waits.
template <typename Step>
void Animate(std::chrono::milliseconds duration, Step step) {
    QEventLoop loop;
    QElapsedTimer clock;
    QTimer frames;
    frames.setInterval(kFrame);
    QObject::connect(&frames, &QTimer::timeout, &loop, [&] {
        double fraction = std::min(1.0, static_cast<double>(clock.elapsed()) / duration.count());
        step(fraction);
        // Input is held back meanwhile, and with it the flushes that would
        // send each new shape to the display: send it now.
        QGuiApplication::sync();
        if (fraction >= 1.0) loop.quit();
    });
    clock.start();
    step(0.0);
    frames.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace

bool CanAnimateWindows() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

void ShowGrowingFromCentre(QWidget& window, std::chrono::milliseconds duration) {
    if (!CanAnimateWindows() || duration.count() <= 0) {
        window.show();
        return;
    }
    QSize size = window.size();
    window.setMask(CentredPart(size, 0.0));
    window.show();
    Animate(duration, [&](double fraction) { window.setMask(CentredPart(size, fraction)); });
    window.clearMask();
}

void HideShrinkingToCentre(QWidget& window, std::chrono::milliseconds duration) {
    if (!CanAnimateWindows() || duration.count() <= 0 || !window.isVisible()) {
        window.hide();
        return;
    }
    QSize size = window.size();
    Animate(duration, [&](double fraction) { window.setMask(CentredPart(size, 1.0 - fraction)); });
    window.hide();
    window.clearMask();
}

}  // namespace quillet
