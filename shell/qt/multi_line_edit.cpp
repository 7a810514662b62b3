#include "shell/qt/multi_line_edit.h"

#include <QKeyEvent>

namespace quillet {

MultiLineEdit::MultiLineEdit(bool wantsReturn, QWidget* parent)
    : QPlainTextEdit(parent), wantsReturn_(wantsReturn) {
    setTabChangesFocus(true);
}

void MultiLineEdit::keyPressEvent(QKeyEvent* event) {
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && wantsReturn_ && isReadOnly()) {
        event->accept();
        return;
    }
    if (enter && !wantsReturn_ && !(event->modifiers() & Qt::ControlModifier)) {
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

}  // namespace quillet
