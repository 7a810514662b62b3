#include "shell/qt/group_box_frame.h"

#include <QPainter>

namespace quillet {
namespace {

constexpr int kCaptionIndent = 7;  // pixels from the frame's left edge

}  // namespace

GroupBoxFrame::GroupBoxFrame(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

void GroupBoxFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QFontMetrics metrics(font());
    QRect frame = rect().adjusted(0, metrics.height() / 2 - 1, 0, 0);

    // Etched: a shadow line with a highlight line one pixel inside and below it.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(frame.adjusted(0, 0, -2, -2));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(frame.adjusted(1, 1, -1, -1));

    if (title().isEmpty()) return;
    QRect caption(kCaptionIndent, 0, metrics.horizontalAdvance(title()), metrics.height());
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(caption, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, title());
}

}  // namespace quillet
