#pragma once

#include <QPlainTextEdit>

namespace quillet {

// A multi-line edit box as dialogs have them: Tab moves on to the next
// control, and Enter either belongs to the box (it wants Return) or goes to
// the dialog's default button. A read-only box that wants Return swallows it,
// so Enter there never presses the default button. Dropped text is taken;
// dropped files are left to the dialog, which loads them.
class MultiLineEdit : public QPlainTextEdit {
public:
    MultiLineEdit(bool wantsReturn, QWidget* parent);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool wantsReturn_;
};

}  // namespace quillet
