#pragma once

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "front/control_ids.h"
#include "shell/qt/display_encoding.h"
#include "shell/qt/input_view.h"
#include "shell/qt/main_dialog.h"
#include "shell/qt/output_view.h"
#include "shell/qt/tests/message_box_catcher.h"

namespace quillet::testing {

// The real main dialog, opened as the program opens it, with every message box
// answered, and a temporary folder for files.
class MainDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QWidget* Control(int id) const { return dialog->Control(id); }
    InputView* Input() const { return qobject_cast<InputView*>(Control(IDC_INPUT_TEXT)); }
    QLineEdit* NameBox(int id) const { return qobject_cast<QLineEdit*>(Control(id)); }
    QCheckBox* CheckBox(int id) const { return qobject_cast<QCheckBox*>(Control(id)); }
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(Control(id)); }
    OutputView* View() const { return qobject_cast<OutputView*>(Control(IDC_OUTPUT_TEXT)); }
    // The input box's text as it shows it.
    QString InputText() const {
        return DecodeForDisplay(Input()->Document().Bytes(0, SIZE_MAX), Input()->Encoding());
    }
    // The output box's text as it shows it.
    QString OutputText() const { return DecodeForDisplay(View()->Bytes(), View()->Encoding()); }

    // Clicks the control and waits for any run it starts to end.
    void Click(int id);
    // Lets the window's events run until no conversion is under way.
    void WaitUntilIdle();
    // What GetText gives the front end for control `id`.
    std::string SurfaceText(int id) const;
    // Makes a file in the temporary folder and returns its path.
    QString WriteFile(const QString& name, const QByteArray& bytes) const;
    static QByteArray ReadFile(const QString& path);
    // Runs the dialog's event loop, as exec() does, with `action` posted into it;
    // returns the dialog's result, or -1 when it was still open a while later.
    int ExecWith(std::function<void()> action);

    std::unique_ptr<MainDialog> dialog;
    std::unique_ptr<MessageBoxCatcher> boxes;
    QTemporaryDir folder;
};

}  // namespace quillet::testing
