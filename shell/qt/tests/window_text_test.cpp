// How text travels through the window's boxes: line breaks, the output view,
// and bytes that are not UTF-8.
#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "front/control_ids.h"
#include "shell/qt/tests/main_dialog_fixture.h"

namespace quillet::testing {
namespace {

using WindowTextTest = MainDialogTest;

void Paste(InputView* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

TEST_F(WindowTextTest, EveryLineBreakOfTheInputBoxComesBackAsCrLf) {
    InputView* box = Input();
    const struct {
        const char* how;
        std::function<void()> enter;
        std::string expected;
    } cases[] = {
        {"typed",
         [&] {
             QTest::keyClicks(box, "line1");
             QTest::keyClick(box, Qt::Key_Return);
             QTest::keyClicks(box, "line2");
         },
         "line1\r\nline2"},
        {"Shift+Enter",
         [&] {
             QTest::keyClicks(box, "a"), QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier),
                 QTest::keyClicks(box, "b");
         },
         "a\r\nb"},
        {"pasted LF", [&] { Paste(box, "a\nb\n"); }, "a\r\nb\r\n"},
        {"pasted CR LF", [&] { Paste(box, "a=\r\nb\r\n"); }, "a=\r\nb\r\n"},
        {"pasted CR", [&] { Paste(box, "a\rb"); }, "a\r\nb"},
        {"pasted mixed", [&] { Paste(box, "1\r2\n3\r\n\r\n4"); }, "1\r\n2\r\n3\r\n\r\n4"},
        {"set by the program", [&] { dialog->Surface().SetText(IDC_INPUT_TEXT, "a\nb\rc"); },
         "a\nb\rc"},
        {"set by the program, then edited",
         [&] {
             dialog->Surface().SetText(IDC_INPUT_TEXT, "a\nb");
             box->Select(3, 3);
             QTest::keyClicks(box, "c");
         },
         "a\nbc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        box->SetBytes("");
        box->setFocus();
        c.enter();
        EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), c.expected);
    }
}

TEST_F(WindowTextTest, PastedQuotedPrintableFromMailDecodes) {
    Paste(Input(), "a=\r\nb");
    Click(IDC_QP_DECODE);
    EXPECT_TRUE(boxes->seen.empty());
    EXPECT_EQ(OutputText(), "ab");

    Input()->SetBytes("");
    QTest::keyClicks(Input(), "line1");
    QTest::keyClick(Input(), Qt::Key_Return);
    QTest::keyClicks(Input(), "line2");
    Click(IDC_QP_ENCODE);
    EXPECT_EQ(OutputText(), "line1=0D=0Aline2");
}

TEST_F(WindowTextTest, TheOutputViewKeepsTheBytesUpToTheFirstZero) {
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, "one\r\ntwo\nthree\rfour");
    EXPECT_EQ(View()->LineCount(), 4u);
    EXPECT_EQ(SurfaceText(IDC_OUTPUT_TEXT), "one\r\ntwo\nthree\rfour");

    std::string withZero("before\0after", 12);
    View()->SetBytes(withZero);
    EXPECT_EQ(View()->Bytes(), "before");
    EXPECT_EQ(dialog->Surface().TextLength(IDC_OUTPUT_TEXT), 6);
}

TEST_F(WindowTextTest, TheOutputViewSelectsWithTheMouseAndCopiesCrLf) {
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, "first line\r\nsecond line\r\nthird");
    QWidget* area = View()->viewport();
    int lineHeight = View()->fontMetrics().lineSpacing();
    QPoint start(2, lineHeight / 2 + 2);                    // before "first"
    QPoint end(area->width() - 4, lineHeight * 3 / 2 + 2);  // past the end of "second line"
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(area, end);
    QMouseEvent move(QEvent::MouseMove, end, area->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_EQ(View()->SelectedBytes(), "first line\r\nsecond line");

    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "first line\r\nsecond line");

    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "first line\r\nsecond line\r\nthird");

    // A double click takes its line, without the break.
    QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(10, lineHeight * 5 / 2 + 2));
    EXPECT_EQ(View()->SelectedBytes(), "third");
}

TEST_F(WindowTextTest, TheOutputViewScrollsByKeysAndWheel) {
    std::string text;
    for (int line = 0; line < 1000; ++line) text += "line " + std::to_string(line) + "\r\n";
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, text.c_str());
    QScrollBar* bar = View()->verticalScrollBar();
    int page = bar->pageStep();
    ASSERT_GT(page, 1);
    EXPECT_EQ(bar->maximum(), 1001 - page);
    View()->setFocus();
    // The caret moves; the text scrolls when it would leave the screen, and
    // by a page with PgUp and PgDn.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int top;
        int caretLine;
    } steps[] = {
        {Qt::Key_Down, Qt::NoModifier, 0, 1},
        {Qt::Key_PageDown, Qt::NoModifier, page, 1 + page},
        {Qt::Key_Up, Qt::NoModifier, page, page},
        {Qt::Key_Up, Qt::NoModifier, page - 1, page - 1},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 0},
        {Qt::Key_End, Qt::ControlModifier, 1001 - page, 1000},
        {Qt::Key_Home, Qt::ControlModifier, 0, 0},
    };
    for (const auto& step : steps) {
        QTest::keyClick(View(), step.key, step.modifiers);
        EXPECT_EQ(static_cast<int>(View()->FirstVisibleLine()), step.top) << step.key;
        EXPECT_EQ(View()->Caret(), View()->Model().Lines().Start(step.caretLine)) << step.key;
    }
    QWheelEvent wheel(QPointF(10, 10), View()->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View()->viewport(), &wheel);
    EXPECT_GT(View()->FirstVisibleLine(), 0u);

    // Keys the view has no use for stay with the dialog: Escape does not close it,
    // and Enter here does not press "退出".
    int result = ExecWith([&] {
        View()->setFocus();
        QTest::keyClick(View(), Qt::Key_Return);
        QTest::keyClick(View(), Qt::Key_Escape);
    });
    EXPECT_EQ(result, -1);
}

TEST_F(WindowTextTest, TheOutputViewLooksLikeTheInputBoxAndShowsItsFocus) {
    InputView* input = Input();
    EXPECT_EQ(View()->font(), input->font());
    EXPECT_EQ(View()->frameShape(), input->frameShape());
    EXPECT_EQ(View()->frameShadow(), input->frameShadow());
    EXPECT_EQ(View()->viewport()->palette().color(QPalette::Base),
              dialog->palette().color(QPalette::Window))
        << "read-only boxes are grey";
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, "text");

    // Tab from the output checkbox reaches the view, and the view shows it.
    CheckBox(IDC_OUTPUT_TO_FILE)->setFocus();
    QImage unfocused = View()->grab().toImage();
    QTest::keyClick(CheckBox(IDC_OUTPUT_TO_FILE), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), View());
    EXPECT_NE(View()->grab().toImage(), unfocused);
}

TEST_F(WindowTextTest, BytesNotValidUtf8ShowAsGb18030AndStayExact) {
    // "中文测试" in GBK, as old Chinese mail carries it.
    const std::string gbk = "\xD6\xD0\xCE\xC4\xB2\xE2\xCA\xD4";
    QTest::keyClicks(Input(), "=D6=D0=CE=C4=B2=E2=CA=D4");
    Click(IDC_QP_DECODE);
    EXPECT_EQ(SurfaceText(IDC_OUTPUT_TEXT), gbk);
    EXPECT_EQ(View()->Encoding(), DisplayEncoding::kGb18030);
    EXPECT_EQ(OutputText(), "中文测试");
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "中文测试");

    // Encoding it again starts from the exact bytes.
    dialog->Surface().SetText(IDC_INPUT_TEXT, gbk.c_str());
    EXPECT_EQ(InputText(), "中文测试");
    Click(IDC_QP_ENCODE);
    EXPECT_EQ(OutputText(), "=D6=D0=CE=C4=B2=E2=CA=D4");

    // Valid UTF-8 stays UTF-8, even where GB18030 could read it too.
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, "中文");
    EXPECT_EQ(View()->Encoding(), DisplayEncoding::kUtf8);
    EXPECT_EQ(OutputText(), "中文");
}

}  // namespace
}  // namespace quillet::testing
