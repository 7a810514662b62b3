// The window while a conversion runs on its worker thread.
#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include "front/control_ids.h"
#include "shell/qt/tests/main_dialog_fixture.h"

namespace quillet::testing {
namespace {

class BusyWindowTest : public MainDialogTest {
protected:
    // File to file, with an input large enough that its run outlasts a few
    // clicks even in an optimised build.
    void SetUpLongRun() {
        input = WriteFile("input.bin", QByteArray(48 << 20, 'q'));
        output = folder.filePath("output.b64");
        Click(IDC_INPUT_FROM_FILE);
        QTest::keyClicks(NameBox(IDC_INPUT_FILE), input);
        Click(IDC_OUTPUT_TO_FILE);
        QTest::keyClicks(NameBox(IDC_OUTPUT_FILE), output);
    }
    static qint64 Base64Size(qint64 n) {
        qint64 chars = (n + 2) / 3 * 4;
        return chars + (chars - 1) / 76 * 2;
    }

    QString input, output;
};

TEST_F(BusyWindowTest, PressesWhileBusyAreIgnoredSoNothingRunsTwice) {
    SetUpLongRun();
    int paints = 0;
    QTest::mouseClick(Button(IDC_BASE64_ENCODE), Qt::LeftButton);
    ASSERT_TRUE(dialog->IsBusy());
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    EXPECT_TRUE(Input()->EditsHeld()) << "the run may read the input box's bytes in place";

    for (int i = 0; i < 3; ++i) QTest::mouseClick(Button(IDC_BASE64_ENCODE), Qt::LeftButton);
    QTest::mouseClick(CheckBox(IDC_OUTPUT_TO_FILE), Qt::LeftButton);
    Button(IDC_MD5)->setFocus();
    QTest::keyClick(Button(IDC_MD5), Qt::Key_Space);
    QTest::mouseClick(Button(IDC_EXIT), Qt::LeftButton);
    EXPECT_TRUE(CheckBox(IDC_OUTPUT_TO_FILE)->isChecked());

    // The window's thread is free: it paints while the run goes on.
    struct PaintCounter : QObject {
        int* paints;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Paint) ++*paints;
            return false;
        }
    } filter;
    filter.paints = &paints;
    dialog->installEventFilter(&filter);
    dialog->update();
    QCoreApplication::processEvents();
    EXPECT_GT(paints, 0);
    dialog->removeEventFilter(&filter);

    WaitUntilIdle();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(Input()->EditsHeld());
    ASSERT_EQ(boxes->seen.size(), 1u) << "one run, one message";
    EXPECT_EQ(boxes->seen[0].text, "输出到文件[" + output + "]成功！");
    EXPECT_EQ(QFileInfo(output).size(), Base64Size(48 << 20));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(CheckBox(IDC_OUTPUT_TO_FILE)->isChecked());

    // Idle again, the buttons work.
    Click(IDC_OUTPUT_TO_FILE);
    EXPECT_FALSE(CheckBox(IDC_OUTPUT_TO_FILE)->isChecked());
}

TEST_F(BusyWindowTest, ATitleBarCloseWhileBusyEndsTheWindowOnceTheRunIsDone) {
    SetUpLongRun();
    bool busyAtClose = false;
    bool openAfterClose = false;
    QTimer::singleShot(0, dialog.get(), [&] {
        QTest::mouseClick(Button(IDC_BASE64_ENCODE), Qt::LeftButton);
        busyAtClose = dialog->IsBusy();
        dialog->close();
        openAfterClose = dialog->isVisible();
    });
    QTimer::singleShot(60000, dialog.get(), [&] { dialog->done(-1); });
    EXPECT_EQ(dialog->exec(), 0);
    EXPECT_TRUE(busyAtClose);
    EXPECT_TRUE(openAfterClose);
    EXPECT_FALSE(dialog->IsBusy());
    EXPECT_EQ(QFileInfo(output).size(), Base64Size(48 << 20)) << "the run was completed";
    ASSERT_EQ(boxes->seen.size(), 1u);
    EXPECT_EQ(boxes->seen[0].text, "输出到文件[" + output + "]成功！");
}

TEST_F(BusyWindowTest, AResultInTheBoxArrivesFromTheRun) {
    WriteFile("big.txt", QByteArray(3 << 20, 'm'));
    Click(IDC_INPUT_FROM_FILE);
    QTest::keyClicks(NameBox(IDC_INPUT_FILE), folder.filePath("big.txt"));
    Click(IDC_BASE64_ENCODE);
    EXPECT_EQ(View()->Bytes().size(), static_cast<size_t>(Base64Size(3 << 20)));
    EXPECT_EQ(View()->LineCount(), static_cast<size_t>((Base64Size(3 << 20) + 77) / 78));
    EXPECT_TRUE(boxes->seen.empty());
}

}  // namespace
}  // namespace quillet::testing
