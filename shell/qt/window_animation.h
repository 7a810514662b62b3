#pragma once

#include <chrono>

class QWidget;

namespace quillet {

// Whether a top-level window can be revealed piece by piece here: on X11 a
// window's shape can change from frame to frame; the offscreen and Wayland
// platforms give no such control.
bool CanAnimateWindows();

// Show and hide a top-level window by growing it from its centre and
// shrinking it into its centre. Both return only when the window is fully
// shown or hidden, like the window-system call they stand for; meanwhile the
// window paints but takes no input. Where windows cannot be animated they show
// and hide it at once.
void ShowGrowingFromCentre(QWidget& window, std::chrono::milliseconds duration);
void HideShrinkingToCentre(QWidget& window, std::chrono::milliseconds duration);

}  // namespace quillet
