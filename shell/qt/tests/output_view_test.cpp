// The output view with results that are neither UTF-8 nor clean GB18030: what
// decoding an attachment's Base64 into the box gives.
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <random>
#include <string>

#include "front/control_ids.h"
#include "shell/qt/byte_mime_data.h"
#include "shell/qt/tests/main_dialog_fixture.h"

namespace quillet::testing {
namespace {

using OutputViewTest = MainDialogTest;

std::string RandomNonZeroBytes(std::mt19937& random, size_t count) {
    std::uniform_int_distribution<int> byte(1, 255);
    std::string bytes(count, '\0');
    for (char& c : bytes) c = static_cast<char>(byte(random));
    return bytes;
}

TEST_F(OutputViewTest, AnyDecodedResultShowsAndPaintsWithItsBytesKept) {
    std::mt19937 random(22);
    std::vector<std::string> results{RandomNonZeroBytes(random, 3000)};
    for (int sample = 0; sample < 40; ++sample) results.push_back(RandomNonZeroBytes(random, 100));
    for (const std::string& result : results) {
        QByteArray base64 =
            QByteArray(result.data(), static_cast<qsizetype>(result.size())).toBase64();
        dialog->Surface().SetText(IDC_INPUT_TEXT, base64.constData());
        Click(IDC_BASE64_DECODE);
        ASSERT_TRUE(boxes->seen.empty());
        ASSERT_EQ(SurfaceText(IDC_OUTPUT_TEXT), result);
        QImage shown = View()->grab().toImage();
        ASSERT_FALSE(shown.isNull());
    }
}

TEST_F(OutputViewTest, ALatin1MailLineShowsEveryByte) {
    dialog->Surface().SetText(IDC_INPUT_TEXT, "na=EFve r=E9sum=E9 =E0 Paris, =E7a va");
    Click(IDC_QP_DECODE);
    ASSERT_TRUE(boxes->seen.empty());
    EXPECT_EQ(SurfaceText(IDC_OUTPUT_TEXT),
              "na\xEFve r\xE9sum\xE9 \xE0 Paris, \xE7"
              "a va");
    EXPECT_FALSE(View()->grab().toImage().isNull());
}

std::string Copied(const char* format = ByteMimeData::kBytesFormat) {
    QByteArray bytes = QApplication::clipboard()->mimeData()->data(QString::fromLatin1(format));
    return bytes.toStdString();
}

TEST_F(OutputViewTest, TheKeysMoveTheCaretAndShiftSelects) {
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, "first line\r\nsecond line\r\nthird");
    View()->setFocus();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::string selected;
    } steps[] = {
        {Qt::Key_End, Qt::ShiftModifier, "first line"},
        {Qt::Key_Right, Qt::ShiftModifier, "first line\r\n"},  // a break is one step
        {Qt::Key_Down, Qt::ShiftModifier, "first line\r\nsecond line\r\n"},
        {Qt::Key_Left, Qt::ShiftModifier, "first line\r\nsecond line"},
        {Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier,
         "first line\r\nsecond line\r\nthird"},
        {Qt::Key_Right, Qt::NoModifier, ""},
        {Qt::Key_Home, Qt::ShiftModifier, "third"},
        {Qt::Key_Left, Qt::ShiftModifier, "\r\nthird"},
        {Qt::Key_PageUp, Qt::ShiftModifier, "\r\nsecond line\r\nthird"},  // as far across
        {Qt::Key_Home, Qt::NoModifier, ""},
        {Qt::Key_Right, Qt::ShiftModifier, "f"},
        {Qt::Key_PageDown, Qt::ShiftModifier, "first line\r\nsecond line\r\nt"},
        {Qt::Key_Up, Qt::ShiftModifier, "first line\r\ns"},
    };
    for (const auto& step : steps) {
        QTest::keyClick(View(), step.key, step.modifiers);
        EXPECT_EQ(View()->SelectedBytes(), step.selected) << step.key << " " << step.modifiers;
    }
    QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "first line\r\ns");
}

TEST_F(OutputViewTest, TheCaretStepsOverWholeCharactersAndCopiesTheirExactBytes) {
    const struct {
        std::string bytes;
        std::vector<size_t> steps;
        QString text;
    } cases[] = {
        {"a中\xF0\x9F\x98\x80", {1, 4, 8}, QString::fromUtf8("a中\xF0\x9F\x98\x80")},
        {"\xD6\xD0\xCE\xC4\xFF\xE9 ", {2, 4, 5, 6, 7}, QStringLiteral(u"中文\uFFFD\uFFFD ")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        dialog->Surface().SetText(IDC_OUTPUT_TEXT, c.bytes.c_str());
        View()->setFocus();
        for (size_t step : c.steps) {
            QTest::keyClick(View(), Qt::Key_Right, Qt::ShiftModifier);
            EXPECT_EQ(View()->SelectedBytes(), c.bytes.substr(0, step));
        }
        QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(Copied(), c.bytes);
        EXPECT_EQ(QApplication::clipboard()->text(), c.text);
    }
    // GBK text is also offered as what it is.
    EXPECT_EQ(Copied(ByteMimeData::kGb18030Format), "\xD6\xD0\xCE\xC4\xFF\xE9 ");
}

TEST_F(OutputViewTest, ACopyOfRandomBytesKeepsThemAfterTheBoxChanges) {
    std::mt19937 random(7);
    std::string bytes = RandomNonZeroBytes(random, 5000);
    View()->SetBytes(bytes);
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_C, Qt::ControlModifier);
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, "something else");
    EXPECT_EQ(Copied(), bytes);
    EXPECT_EQ(QApplication::clipboard()->text(), DecodeForDisplay(bytes));
}

TEST_F(OutputViewTest, ATripleClickSelectsTheLineWithItsBreak) {
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, "one\r\ntwo two\nthree");
    QPoint onTwo(12, View()->fontMetrics().lineSpacing() * 3 / 2 + 2);
    QTest::mouseDClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, onTwo);
    EXPECT_EQ(View()->SelectedBytes(), "two two");
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, onTwo);
    EXPECT_EQ(View()->SelectedBytes(), "two two\n");
    // Later, a click is a click again.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, onTwo);
    EXPECT_EQ(View()->SelectedBytes(), "");
}

TEST_F(OutputViewTest, TheContextMenuIsInChinese) {
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, "text");
    QStringList entries;
    auto look = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            entries << action->text() + (action->isEnabled() ? "" : " (off)");
        menu->close();
    };
    QTimer::singleShot(100, look);
    QPoint at = View()->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, View()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(View()->viewport(), &event);
    EXPECT_EQ(entries, QStringList({"复制(&C) (off)", "全选(&A)"}));
}

TEST_F(OutputViewTest, ALargeResultArrivesWhileTheWindowKeepsAnswering) {
    std::string text;
    for (int line = 0; text.size() < (size_t{40} << 20); ++line)
        text.append(76, static_cast<char>('A' + line % 26)).append("\r\n");
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(0);
    dialog->Surface().SetText(IDC_OUTPUT_TEXT, text.c_str());
    ticker.stop();
    EXPECT_GT(ticks, 0) << "the window's events ran while the text was indexed";
    EXPECT_EQ(View()->Bytes(), text);
    EXPECT_EQ(View()->LineCount(), text.size() / 78 + 1);
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(View()->SelectedBytes(), text.substr(text.size() - 78));
    EXPECT_FALSE(View()->grab().toImage().isNull());
}

}  // namespace
}  // namespace quillet::testing
