// The output view on a real X server: what it selects becomes the primary
// selection, which a middle click pastes elsewhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QTest>
#include <memory>
#include <string>

#include "front/control_ids.h"
#include "shell/qt/input_view.h"
#include "shell/qt/main_dialog.h"
#include "shell/qt/output_view.h"

namespace quillet::testing {
namespace {

// The main dialog as opened; with no window manager on the server it never
// becomes the active window, which these steps do not need.
class X11SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        dialog = MainDialog::Create(&error);
        ASSERT_TRUE(dialog) << error;
        dialog->Open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    OutputView* View() const { return qobject_cast<OutputView*>(dialog->Control(IDC_OUTPUT_TEXT)); }
    std::unique_ptr<MainDialog> dialog;
};

TEST_F(X11SelectionTest, ASelectionInTheOutputBoxPastesWithTheMiddleButton) {
    ASSERT_TRUE(QApplication::clipboard()->supportsSelection()) << "needs an X server";
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, "first line\r\n中文 second");
    QWidget* area = View()->viewport();
    int lineHeight = View()->fontMetrics().lineSpacing();
    QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(10, lineHeight * 3 / 2 + 2));
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, QPoint(10, lineHeight * 3 / 2 + 2));
    EXPECT_EQ(View()->SelectedBytes(), "中文 second");
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection), "中文 second");

    // Keyboard selections are shared too.
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection), "first line");

    auto* input = qobject_cast<InputView*>(dialog->Control(IDC_INPUT_TEXT));
    QTest::mouseClick(input->viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(input->Document().Bytes(0, SIZE_MAX), "first line");
    // Selecting all is a selection too.
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection), "first line\r\n中文 second");
}

}  // namespace
}  // namespace quillet::testing
