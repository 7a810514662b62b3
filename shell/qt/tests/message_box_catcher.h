#pragma once

#include <QMessageBox>
#include <QString>
#include <QTimer>
#include <vector>

namespace quillet::testing {

// Answers every message box the code under test puts up: records what it
// showed and presses OK. Message boxes are modal, so this polls from a timer
// that runs inside their event loop.
class MessageBoxCatcher {
public:
    struct Seen {
        QString caption;
        QString text;
        Qt::TextFormat format;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QWidget* owner;
        bool modal;
    };

    MessageBoxCatcher();

    std::vector<Seen> seen;

private:
    QTimer poll_;
};

}  // namespace quillet::testing
