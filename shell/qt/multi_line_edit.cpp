#include "shell/qt/multi_line_edit.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace quillet {
namespace {

bool CarriesLocalFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

}  // namespace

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

namespace quillet {

// An ignored drag goes on to the parent widgets, up to the dialog.
void MultiLineEdit::dragEnterEvent(QDragEnterEvent* event) {
    if (CarriesLocalFile(event->mimeData())) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragEnterEvent(event);
}

void MultiLineEdit::dragMoveEvent(QDragMoveEvent* event) {
    if (CarriesLocalFile(event->mimeData())) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dragMoveEvent(event);
}

void MultiLineEdit::dropEvent(QDropEvent* event) {
    if (CarriesLocalFile(event->mimeData())) {
        event->ignore();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

}  // namespace quillet
