// The input box as an edit box: what typing, pasting and the input method put
// in its bytes, the caret and selection by keys and mouse, undo and redo, and
// the keys that belong to the dialog.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QMenu>
#include <QStringEncoder>
#include <QTest>
#include <QTimer>

#include "codec/md5.h"
#include "front/control_ids.h"
#include "shell/qt/tests/main_dialog_fixture.h"

namespace quillet::testing {
namespace {

class InputBoxTest : public MainDialogTest {
protected:
    void SetUp() override {
        MainDialogTest::SetUp();
        Input()->setFocus();
    }
    std::string Bytes() const { return Input()->Document().Bytes(0, SIZE_MAX); }
    // Sets the box as a dropped file does and puts the caret at `caret`.
    void Load(const std::string& bytes, size_t caret = SIZE_MAX) {
        dialog->Surface().SetText(IDC_INPUT_TEXT, bytes.c_str());
        Input()->Select(caret, caret);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(Input(), key, modifiers);
    }
    // Types each character as a keyboard with it would send it.
    void Type(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(Input(), &press);
        }
    }
    void Paste(const QString& text) {
        QApplication::clipboard()->setText(text);
        Key(Qt::Key_V, Qt::ControlModifier);
    }
    void Compose(const QString& preedit, const QString& commit) {
        QList<QInputMethodEvent::Attribute> attributes;
        attributes.append({QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1});
        QInputMethodEvent event(preedit, attributes);
        if (!commit.isEmpty()) event.setCommitString(commit);
        QApplication::sendEvent(Input(), &event);
    }
};

const std::string kGbChinese = "\xD6\xD0\xCE\xC4";  // "中文" in GB18030
const std::string kGbFile = "GB " + kGbChinese + "\r\nline \xB2\xE2\n";

// Bytes the program put in stay as they are through any edit; what the user
// gives goes in with CR LF, in the encoding the box shows its bytes in.
TEST_F(InputBoxTest, EditsChangeOnlyTheBytesTheyTouch) {
    const struct {
        const char* how;
        std::string loaded;
        size_t caret;
        std::function<void()> edit;
        std::string expected;
    } cases[] = {
        {"typed with Enter", "", 0,
         [&] {
             QTest::keyClicks(Input(), "ab");
             Key(Qt::Key_Return);
             QTest::keyClicks(Input(), "cd");
         },
         "ab\r\ncd"},
        {"typed Chinese", "", 0, [&] { Type("中文"); }, "中文"},
        {"pasted LF and CR", "", 0, [&] { Paste("a\nb\rc\r\n"); }, "a\r\nb\r\nc\r\n"},
        {"LF text, a letter typed and deleted", "one\ntwo\n", 4,
         [&] {
             QTest::keyClicks(Input(), "x");
             Key(Qt::Key_Backspace);
         },
         "one\ntwo\n"},
        {"GB18030 text, a letter typed and deleted", kGbFile, 3,
         [&] {
             QTest::keyClicks(Input(), "x");
             Key(Qt::Key_Backspace);
         },
         kGbFile},
        {"GB18030 text, Chinese typed", kGbFile, 3, [&] { Type("中文"); },
         "GB " + kGbChinese + kGbChinese + "\r\nline \xB2\xE2\n"},
        {"GB18030 text, a line pasted", kGbFile, SIZE_MAX, [&] { Paste("中文\n"); },
         kGbFile + kGbChinese + "\r\n"},
        {"GB18030 text, Enter in an LF line", kGbFile, 13, [&] { Key(Qt::Key_Return); },
         "GB " + kGbChinese + "\r\nline\r\n \xB2\xE2\n"},
        {"a CR LF deleted as one", "a\r\nb", 1, [&] { Key(Qt::Key_Delete); }, "ab"},
        {"a GB18030 character deleted as one", kGbFile, 5, [&] { Key(Qt::Key_Backspace); },
         "GB " + kGbChinese.substr(2) + "\r\nline \xB2\xE2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        Load(c.loaded, c.caret);
        c.edit();
        EXPECT_EQ(Bytes(), c.expected);
        EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), c.expected);
    }
}

TEST_F(InputBoxTest, KeysMoveAndSelectWholeCharactersAndLines) {
    // UTF-8: "中" is three bytes, a line break two.
    Load("ab\r\n中c\r\nlast", 0);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectedBytes(), "ab\r\n");
    Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectedBytes(), "ab\r\n中");
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectedBytes(), "ab\r\n中c");
    Key(Qt::Key_Down, Qt::ShiftModifier);
    Key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectedBytes(), "ab\r\n中c\r\nlast");
    Key(Qt::Key_Home);  // collapses to the line's start
    EXPECT_EQ(Input()->Caret(), 10u);
    EXPECT_EQ(Input()->SelectedBytes(), "");
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectedBytes(), "中c\r\n");
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectedBytes(), "ab\r\n中c\r\n");
    Key(Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectedBytes(), "last") << "the anchor stays where Shift found it";
    Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Input()->Caret(), 0u);
    Key(Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectionEnd(), Bytes().size()) << "a page beyond the last line";
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Input()->SelectedBytes(), Bytes());

    // GB18030: a character is two bytes, found from the line's start.
    Load(kGbFile, 7);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectedBytes(), kGbChinese.substr(2));
    Key(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(Input()->SelectedBytes(), kGbChinese);
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "中文");
}

TEST_F(InputBoxTest, TheMouseSetsTheCaretAndDragsASelection) {
    Load("first line\r\nsecond line\r\n", 0);
    QWidget* area = Input()->viewport();
    QPoint second = QPoint(4, 2 + Input()->fontMetrics().lineSpacing() * 3 / 2);
    QTest::mouseClick(area, Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(Input()->Caret(), 12u);
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QMouseEvent move(QEvent::MouseMove, QPointF(second + QPoint(500, 0)),
                     Input()->mapToGlobal(second), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, second + QPoint(500, 0));
    EXPECT_EQ(Input()->SelectedBytes(), "first line\r\nsecond line");
    QTest::mouseDClick(area, Qt::LeftButton, Qt::NoModifier, QPoint(8, 4));
    EXPECT_EQ(Input()->SelectedBytes(), "first");
}

TEST_F(InputBoxTest, UndoTakesBackTypedWordsAndRedoBringsThemBack) {
    Load("mail\r\n");
    QTest::keyClicks(Input(), "hello");
    Key(Qt::Key_Left);
    QTest::keyClicks(Input(), "w");
    EXPECT_EQ(Bytes(), "mail\r\nhellwo");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), "mail\r\nhello");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), "mail\r\n") << "the typed word is one step";
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), "mail\r\n") << "nothing before the loaded text";
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), "mail\r\nhello");
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Bytes(), "mail\r\nhellwo");

    // Cut and undo bring back the very bytes, and the program's text resets the history.
    Load(kGbFile, 0);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "GB 中文\r\nline 测\n");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), kGbFile);
    Load("new");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), "new");
}

TEST_F(InputBoxTest, TheInputMethodComposesInPlaceAndCommitsInTheBoxsEncoding) {
    Load("ab", 1);
    QImage before = Input()->viewport()->grab().toImage();
    Compose("zhong", {});
    EXPECT_EQ(Bytes(), "ab") << "a preedit is not text yet";
    EXPECT_EQ(Input()->Preedit(), "zhong");
    EXPECT_NE(Input()->viewport()->grab().toImage(), before) << "the preedit shows in place";
    QRect caret = Input()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_GT(caret.left(), Input()->fontMetrics().horizontalAdvance("azhong"))
        << "the candidate window follows the preedit";
    EXPECT_EQ(Input()->inputMethodQuery(Qt::ImSurroundingText).toString(), "ab");
    EXPECT_EQ(Input()->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);

    Compose({}, "中");
    EXPECT_EQ(Bytes(), "a中b");
    EXPECT_EQ(Input()->Preedit(), "");

    Load(kGbFile, 3);
    Compose("wen", {});
    Compose({}, "文");
    EXPECT_EQ(Bytes(), "GB \xCE\xC4" + kGbChinese + "\r\nline \xB2\xE2\n");
}

TEST_F(InputBoxTest, TabLeavesTheBoxAndEnterStaysInIt) {
    Load("text", 4);
    Key(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), Input());
    EXPECT_EQ(Bytes(), "text");
    QWidget* next = QApplication::focusWidget();
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), Input());
    int result = ExecWith([&] {
        Input()->setFocus();
        Key(Qt::Key_Return);
        Key(Qt::Key_Enter);
    });
    EXPECT_EQ(result, -1) << "Enter in the box never presses 退出";
    EXPECT_EQ(Bytes(), "text\r\n\r\n");
}

TEST_F(InputBoxTest, TheContextMenuIsInChinese) {
    Load("abc", 0);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    QApplication::clipboard()->setText("to paste");
    QStringList entries;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text() + (action->isEnabled() ? "" : "-");
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4),
                            Input()->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(Input()->viewport(), &event);
    QTest::qWait(50);
    EXPECT_EQ(entries, QStringList({"撤消(&U)-", "重做(&R)-", "剪切(&T)", "复制(&C)", "粘贴(&P)",
                                    "删除(&D)", "全选(&A)"}));
}

TEST_F(InputBoxTest, WhileARunReadsTheBytesTheBoxTakesNoEdits) {
    Load("kept", 4);
    Input()->HoldEdits(true);
    QTest::keyClicks(Input(), "x");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Return);
    Paste("pasted");
    Compose({}, "中");
    EXPECT_EQ(Bytes(), "kept");
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Input()->SelectedBytes(), "kept") << "selecting still works";
    Input()->HoldEdits(false);
    QTest::keyClicks(Input(), "x");
    EXPECT_EQ(Bytes(), "x");
}

// Tens of megabytes of mail, edited in the middle and converted: the run gets
// the box's bytes as they are, the edit included.
TEST_F(InputBoxTest, ALargeTextEditedInTheMiddleIsWhatTheRunDigests) {
    std::string line = "Subject: a line of mail text with some words in it, seventy-odd\r\n";
    std::string text;
    while (text.size() < (size_t{30} << 20)) text += line;
    size_t middle = text.size() / 2;
    Load(text, middle);
    QTest::keyClicks(Input(), "q");
    text.insert(middle, "q");
    ASSERT_EQ(Input()->Document().Size(), text.size());
    Click(IDC_MD5);
    Md5Digest digest;
    TextString expected = digest.Compute(reinterpret_cast<const unsigned char*>(text.data()),
                                         static_cast<uint32_t>(text.size()));
    EXPECT_EQ(SurfaceText(IDC_OUTPUT_TEXT), std::string(expected.chars, expected.length));
    EXPECT_EQ(Input()->Caret(), middle + 1);
}

}  // namespace
}  // namespace quillet::testing
