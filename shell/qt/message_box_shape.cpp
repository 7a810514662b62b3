#include "shell/qt/message_box_shape.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <climits>

namespace quillet {
namespace {

// Room for a window manager's icon and its minimize, maximize and close buttons.
constexpr int kTitleBarButtonsWidth = 200;
// Texts wider than this are wrapped; a message without a name is much shorter.
constexpr int kLongTextWidth = 480;

constexpr int kWrapFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;

// Plain text wrapped at any character where the line is full.
class WrappedText : public QWidget {
public:
    WrappedText(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return fontMetrics()
            .boundingRect(QRect(0, 0, width, INT_MAX / 2), kWrapFlags, text_)
            .height();
    }
    QSize sizeHint() const override {
        int width = std::min(fontMetrics().horizontalAdvance(text_), kLongTextWidth);
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawText(rect(), kWrapFlags, text_);
    }

private:
    QString text_;
};

}  // namespace

void KeepCaptionVisible(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    int width = title.horizontalAdvance(box.windowTitle()) + kTitleBarButtonsWidth;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

void WrapLongText(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!grid || !label || label->fontMetrics().horizontalAdvance(box.text()) <= kLongTextWidth)
        return;
    int index = grid->indexOf(label);
    if (index < 0) return;
    int row, column, rowSpan, columnSpan;
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    // Qt's label wraps only between words; it stays, hidden, holding the text.
    label->hide();
    grid->addWidget(new WrappedText(box.text(), &box), row, column, rowSpan, columnSpan);
}

}  // namespace quillet
