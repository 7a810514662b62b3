#include "shell/qt/tests/message_box_catcher.h"

#include <QAbstractButton>
#include <QApplication>

namespace quillet::testing {

MessageBoxCatcher::MessageBoxCatcher() {
    poll_.setInterval(5);
    QObject::connect(&poll_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        seen.push_back({box->windowTitle(), box->text(), box->textFormat(), box->icon(),
                        box->standardButtons(), box->parentWidget(), box->isModal()});
        if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
            ok->click();
        } else {
            box->done(0);  // not ours to keep open; the record shows what it was
        }
    });
    poll_.start();
}

}  // namespace quillet::testing
