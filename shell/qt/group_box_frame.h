#pragma once

#include <QGroupBox>

namespace quillet {

// A group box drawn as dialog templates have them: an etched frame whose top
// line runs through the middle of the caption, the caption near the left end
// over the line, and nothing filled inside. Controls placed on the top line
// (a checkbox beside the caption) sit on the frame, not below it.
class GroupBoxFrame : public QGroupBox {
public:
    GroupBoxFrame(const QString& title, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillet
