#include <sys/stat.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "front/control_ids.h"
#include "shell/qt/dialog_font.h"
#include "shell/qt/resource_script.h"
#include "shell/qt/template_controls.h"
#include "shell/qt/tests/main_dialog_fixture.h"

namespace quillet::testing {
namespace {

// The pixel rectangle of a template rectangle in this dialog.
QRect Pixels(const MainDialog& dialog, DialogRect rect) {
    PixelRect pixels = DialogRectToPixels(rect, BaseUnitsOf(dialog.font()));
    return QRect(pixels.x, pixels.y, pixels.width, pixels.height);
}

TEST_F(MainDialogTest, OpensInTextModeWithTheFocusInTheInputBox) {
    for (int id : {IDC_INPUT_TEXT, IDC_OUTPUT_TEXT, IDC_INPUT_FROM_FILE, IDC_OUTPUT_TO_FILE,
                   IDC_BASE64_ENCODE, IDC_BASE64_DECODE, IDC_MD5, IDC_QP_ENCODE, IDC_QP_DECODE,
                   IDC_EXIT, IDC_ABOUT})
        EXPECT_TRUE(Control(id)->isVisible()) << id;
    for (int id : {IDC_INPUT_FILE, IDC_INPUT_BROWSE, IDC_OUTPUT_FILE, IDC_OUTPUT_BROWSE})
        EXPECT_FALSE(Control(id)->isVisible()) << id;
    for (auto* label : dialog->findChildren<QLabel*>()) EXPECT_TRUE(label->isVisible());
    EXPECT_FALSE(CheckBox(IDC_INPUT_FROM_FILE)->isChecked());
    EXPECT_FALSE(CheckBox(IDC_OUTPUT_TO_FILE)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), Control(IDC_INPUT_TEXT));
    EXPECT_TRUE(Button(IDC_EXIT)->isDefault());
}

TEST_F(MainDialogTest, IsAFixedWindowWithTitleIconAndMinimizeButOnlyThose) {
    EXPECT_EQ(dialog->windowTitle(), "Quillet");
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_FALSE(dialog->windowIcon().pixmap(32, 32).isNull());
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    EXPECT_EQ(dialog->size(), Pixels(*dialog, {0, 0, 347, 253}).size());
    Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(dialog->acceptDrops());
}

TEST_F(MainDialogTest, DrawsInTheChineseSerifFaceItChose) {
    QString family = ResolveFontFamily(QStringLiteral("宋体"));
    EXPECT_EQ(QFontInfo(dialog->font()).family(), family) << "Qt fell back to another face";
    EXPECT_EQ(dialog->font().pixelSize(), 12);  // 9 points at 96 dots per inch
    EXPECT_EQ(QFontInfo(Control(IDC_EXIT)->font()).family(), family);
}

TEST_F(MainDialogTest, ControlsSitWhereTheTemplatePutsThem) {
    std::optional<DialogTemplate> tpl = LoadDialogTemplate(IDD_MAIN);
    ASSERT_TRUE(tpl);
    for (const DialogControl& control : tpl->controls) {
        if (control.id == -1) continue;
        EXPECT_EQ(Control(control.id)->geometry(), Pixels(*dialog, control.rect)) << control.id;
    }
    // Each checkbox lies on its group box's frame, above it; the blank label
    // between caption and checkbox covers the frame line too.
    for (int id : {IDC_INPUT_FROM_FILE, IDC_OUTPUT_TO_FILE}) {
        QWidget* box = Control(id);
        EXPECT_EQ(dialog->childAt(box->geometry().center()), box) << id;
    }
    QRect blank = Pixels(*dialog, {44, 6, 21, 8});
    EXPECT_TRUE(qobject_cast<QLabel*>(dialog->childAt(blank.center())));
    QRect inputGroup = Pixels(*dialog, {5, 5, 337, 100});
    EXPECT_TRUE(qobject_cast<QGroupBox*>(dialog->childAt(inputGroup.topLeft() + QPoint(1, 60))));
}

TEST_F(MainDialogTest, TextBoxesScrollInsteadOfWrapping) {
    ASSERT_TRUE(Input()) << "the input box is a view over its bytes, which never wraps";
    EXPECT_EQ(Input()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_FALSE(Input()->EditsHeld());
    ASSERT_TRUE(View()) << "the read-only box is the output view";
    EXPECT_EQ(View()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

TEST_F(MainDialogTest, ModeSwitchesGoBothWaysAndKeepTheHiddenText) {
    struct Mode {
        int checkbox, textBox, nameBox, browse;
    };
    for (Mode mode :
         {Mode{IDC_INPUT_FROM_FILE, IDC_INPUT_TEXT, IDC_INPUT_FILE, IDC_INPUT_BROWSE},
          Mode{IDC_OUTPUT_TO_FILE, IDC_OUTPUT_TEXT, IDC_OUTPUT_FILE, IDC_OUTPUT_BROWSE}}) {
        SCOPED_TRACE(mode.checkbox);
        dialog->Surface().SetText(mode.textBox, "kept text");

        Click(mode.checkbox);
        EXPECT_TRUE(CheckBox(mode.checkbox)->isChecked());
        EXPECT_FALSE(Control(mode.textBox)->isVisible());
        EXPECT_TRUE(Control(mode.nameBox)->isVisible());
        EXPECT_TRUE(Control(mode.browse)->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Control(mode.nameBox));
        QTest::keyClicks(NameBox(mode.nameBox), "name.txt");

        Click(mode.checkbox);
        EXPECT_FALSE(CheckBox(mode.checkbox)->isChecked());
        EXPECT_TRUE(Control(mode.textBox)->isVisible());
        EXPECT_FALSE(Control(mode.nameBox)->isVisible());
        EXPECT_FALSE(Control(mode.browse)->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), Control(mode.textBox));
        EXPECT_EQ(SurfaceText(mode.textBox), "kept text");
        EXPECT_EQ(SurfaceText(mode.nameBox), "name.txt");
    }
}

TEST_F(MainDialogTest, Base64ButtonsConvertTypedText) {
    QTest::keyClicks(Input(), "Hello");
    Click(IDC_BASE64_ENCODE);
    EXPECT_EQ(OutputText(), "SGVsbG8=");

    Input()->SetBytes("");
    QTest::keyClicks(Input(), "5LiK5rW3");  // UTF-8 of 上海
    Click(IDC_BASE64_DECODE);
    EXPECT_EQ(OutputText(), "上海");
    EXPECT_TRUE(boxes->seen.empty());

    QTest::keyClicks(Input(), " !");
    Click(IDC_BASE64_DECODE);
    ASSERT_EQ(boxes->seen.size(), 1u);
    EXPECT_EQ(boxes->seen[0].text, "原 Base64 编码错误!");
    EXPECT_EQ(boxes->seen[0].icon, QMessageBox::Warning);
    EXPECT_EQ(OutputText(), "上海") << "the output is kept";
}

TEST_F(MainDialogTest, Base64ButtonsConvertFileToFileAndReportTheWrite) {
    QString input = WriteFile("in.txt", "Hello");
    QString encoded = folder.filePath("encoded.txt");
    QString decoded = folder.filePath("decoded.txt");
    Click(IDC_INPUT_FROM_FILE);
    QTest::keyClicks(NameBox(IDC_INPUT_FILE), input);
    Click(IDC_OUTPUT_TO_FILE);
    QTest::keyClicks(NameBox(IDC_OUTPUT_FILE), encoded);

    Click(IDC_BASE64_ENCODE);
    EXPECT_EQ(ReadFile(encoded), "SGVsbG8=");
    ASSERT_EQ(boxes->seen.size(), 1u);
    const MessageBoxCatcher::Seen& box = boxes->seen[0];
    EXPECT_EQ(box.text, QStringLiteral("输出到文件[%1]成功！").arg(encoded));
    EXPECT_EQ(box.icon, QMessageBox::Information);
    EXPECT_EQ(box.caption, "Quillet");
    EXPECT_EQ(box.buttons, QMessageBox::Ok);
    EXPECT_EQ(box.owner, dialog.get());
    EXPECT_TRUE(box.modal);

    NameBox(IDC_INPUT_FILE)->setText(encoded);
    NameBox(IDC_OUTPUT_FILE)->setText(decoded);
    Click(IDC_BASE64_DECODE);
    EXPECT_EQ(ReadFile(decoded), "Hello");
    ASSERT_EQ(boxes->seen.size(), 2u);
    EXPECT_EQ(boxes->seen[1].text, QStringLiteral("输出到文件[%1]成功！").arg(decoded));
}

// A /proc file reports 0 bytes and must be read to its end; a pipe without a
// reader as the output must fail at once rather than freeze the window.
TEST_F(MainDialogTest, SpecialFilesInAndOut) {
    QFile version("/proc/version");
    ASSERT_TRUE(version.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    const QByteArray content = version.readAll();
    QString digest = folder.filePath("digest.txt");
    QString fifo = folder.filePath("fifo");
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    Click(IDC_INPUT_FROM_FILE);
    QTest::keyClicks(NameBox(IDC_INPUT_FILE), "/proc/version");
    Click(IDC_OUTPUT_TO_FILE);
    QTest::keyClicks(NameBox(IDC_OUTPUT_FILE), digest);

    Click(IDC_MD5);
    EXPECT_EQ(ReadFile(digest), QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
    NameBox(IDC_OUTPUT_FILE)->setText(fifo);
    Click(IDC_MD5);
    ASSERT_EQ(boxes->seen.size(), 2u);
    EXPECT_EQ(boxes->seen[0].text, QStringLiteral("输出到文件[%1]成功！").arg(digest));
    EXPECT_EQ(boxes->seen[1].text, QStringLiteral("输出到文件[%1]失败！").arg(fifo));
}

TEST_F(MainDialogTest, MessagesShowFileNamesAsPlainText) {
    Click(IDC_INPUT_FROM_FILE);
    QTest::keyClicks(NameBox(IDC_INPUT_FILE), folder.filePath("<b>no</b>"));
    Click(IDC_BASE64_ENCODE);
    ASSERT_EQ(boxes->seen.size(), 1u);
    EXPECT_EQ(boxes->seen[0].text,
              QStringLiteral("不能打开文件[%1]读！").arg(folder.filePath("<b>no</b>")));
    EXPECT_EQ(boxes->seen[0].format, Qt::PlainText);
    EXPECT_EQ(boxes->seen[0].icon, QMessageBox::Warning);
    // Where the focus is once the dialog is active again after the box (the
    // offscreen platform has no window manager to reactivate it).
    QApplication::setActiveWindow(dialog.get());
    EXPECT_EQ(QApplication::focusWidget(), Control(IDC_INPUT_FILE));
}

// Keys and close commands: the result is what exec() returned, -1 when the
// dialog was still open afterwards.
TEST_F(MainDialogTest, EscapeDoesNotClose) {
    for (int id : {IDC_INPUT_TEXT, IDC_INPUT_FROM_FILE, IDC_EXIT}) {
        EXPECT_EQ(ExecWith([&] { QTest::keyClick(Control(id), Qt::Key_Escape); }), -1) << id;
        dialog->show();
    }
}

TEST_F(MainDialogTest, EnterPressesTheDefaultButtonOnlyWhereNoControlTakesIt) {
    const struct {
        const char* where;
        int focus;
        bool fileMode;
        int result;
    } cases[] = {
        {"input-from-file checkbox", IDC_INPUT_FROM_FILE, false, 0},
        {"output-to-file checkbox", IDC_OUTPUT_TO_FILE, false, 0},
        {"input file name box", IDC_INPUT_FILE, true, 0},
        {"output file name box", IDC_OUTPUT_FILE, true, 0},
        {"exit button", IDC_EXIT, false, 0},
        {"input text box", IDC_INPUT_TEXT, false, -1},
        {"read-only output box", IDC_OUTPUT_TEXT, false, -1},
        {"Base64 encode button", IDC_BASE64_ENCODE, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        TearDown();
        SetUp();
        if (c.fileMode) {
            Click(IDC_INPUT_FROM_FILE);
            Click(IDC_OUTPUT_TO_FILE);
        }
        Input()->SetBytes("ab");
        Input()->Select(2, 2);
        int result = ExecWith([&] {
            Control(c.focus)->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_EQ(result, c.result);
        if (c.focus == IDC_INPUT_TEXT) {
            EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "ab\r\n");
        }
        if (c.focus == IDC_BASE64_ENCODE) {
            EXPECT_EQ(SurfaceText(IDC_OUTPUT_TEXT), "YWI=");
        }
        if (c.focus == IDC_OUTPUT_TEXT) {
            EXPECT_EQ(SurfaceText(IDC_OUTPUT_TEXT), "");
        }
    }
}

TEST_F(MainDialogTest, ExitButtonAndTitleBarCloseEndTheDialogWithZero) {
    EXPECT_EQ(ExecWith([&] { Click(IDC_EXIT); }), 0);
    EXPECT_FALSE(dialog->isVisible());

    TearDown();
    SetUp();
    EXPECT_EQ(ExecWith([&] { dialog->close(); }), 0);
    EXPECT_FALSE(dialog->isVisible());
}

TEST(MainDialogRun, RunsModallyUntilExitAndReturnsZero) {
    std::unique_ptr<MainDialog> dialog = MainDialog::Create();
    ASSERT_TRUE(dialog);
    QTimer::singleShot(0, dialog.get(), [&] {
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->focusWidget(), dialog->Control(IDC_INPUT_TEXT));
        QTest::mouseClick(dialog->Control(IDC_EXIT), Qt::LeftButton);
    });
    QTimer::singleShot(2000, dialog.get(), [&] { dialog->done(-1); });
    EXPECT_EQ(dialog->Run(), 0);
}

TEST_F(MainDialogTest, AWindowLargerThanTheScreenKeepsItsTitleBarOnIt) {
    QWidget large;
    QRect area = large.screen()->availableGeometry();
    large.setFixedSize(area.size() * 2);
    CentreOnScreen(large);
    EXPECT_EQ(large.pos(), area.topLeft());
    QWidget small;
    small.setFixedSize(area.size() / 2);
    CentreOnScreen(small);
    EXPECT_EQ(small.geometry().center(), area.center());
}

TEST_F(MainDialogTest, AShortMessageBoxIsWideEnoughForItsCaption) {
    int width = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                width = box->width();
    });
    dialog->Surface().Warn("请输入文件名");
    QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    EXPECT_GE(width, title.horizontalAdvance("Quillet") + 150);
}

TEST_F(MainDialogTest, ALongFileNameWrapsInsideItsMessageBox) {
    std::string name = "/tmp/" + std::string(60, 'a') + "/" + std::string(200, 'b') + ".txt";
    std::string message = "输出到文件[" + name + "]失败！";
    QRect box;
    int textWidth = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible()) {
                box = shown->geometry();
                textWidth = shown->fontMetrics().horizontalAdvance(shown->text());
            }
    });
    dialog->Surface().Warn(message.c_str());
    ASSERT_EQ(boxes->seen.size(), 1u);
    EXPECT_EQ(boxes->seen[0].text.toStdString(), message) << "the text itself is unchanged";
    EXPECT_GT(textWidth, 0);
    EXPECT_LT(box.width(), textWidth) << "the name wraps";
    EXPECT_TRUE(dialog->screen()->availableGeometry().contains(box)) << "and fits the screen";
}

}  // namespace
}  // namespace quillet::testing
