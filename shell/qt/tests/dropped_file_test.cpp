#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "front/control_ids.h"
#include "shell/qt/tests/main_dialog_fixture.h"

namespace quillet::testing {
namespace {

class DropTest : public MainDialogTest {
protected:
    // Drags `mime` over the dialog and drops it there, as the window system
    // delivers a drop; returns whether the dialog took the drag.
    bool Drop(QMimeData* mime) {
        QPoint where = dialog->rect().center();
        QDragEnterEvent enter(where, Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &enter);
        QDropEvent drop(QPointF(where), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &drop);
        EXPECT_EQ(drop.isAccepted(), enter.isAccepted());
        if (drop.isAccepted()) {
            EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "never a move";
        }
        QCoreApplication::processEvents();  // the drop is handled once it is complete
        WaitUntilIdle();
        delete mime;
        return enter.isAccepted();
    }

    bool DropFiles(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
        auto* mime = new QMimeData;
        mime->setUrls(urls);
        return Drop(mime);
    }

    void ExpectWrongDropWarning() {
        ASSERT_EQ(boxes->seen.size(), 1u);
        EXPECT_EQ(boxes->seen[0].text, "你拖错东西了");
        EXPECT_EQ(boxes->seen[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes->seen[0].caption, "Quillet");
        boxes->seen.clear();
    }
};

TEST_F(DropTest, TextModeLoadsTheFirstOfSeveralFiles) {
    QString first = WriteFile("first.txt", "first file\n");
    QString second = WriteFile("second.txt", "second file\n");
    dialog->Surface().SetText(IDC_INPUT_TEXT, "before");
    EXPECT_TRUE(DropFiles({first, second}));
    EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "first file\n");
    EXPECT_TRUE(boxes->seen.empty());
}

TEST_F(DropTest, TextModeStopsAtTheFirstZeroByte) {
    EXPECT_TRUE(DropFiles({WriteFile("zero.bin", QByteArray("abc\0def", 7))}));
    EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "abc");
}

// The bytes of a dropped file reach the front end as they are, CR LF and all,
// even where they are no UTF-8 and the box can only show replacement marks;
// an edit changes only the bytes it types.
TEST_F(DropTest, TextModeKeepsTheFilesOwnBytesThroughEdits) {
    const QByteArray bytes("GBK \xb2\xe2\xca\xd4\r\nlone \xff\r\nend");
    ASSERT_TRUE(DropFiles({WriteFile("gbk.txt", bytes)}));
    EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), bytes.toStdString());
    EXPECT_EQ(dialog->Surface().TextLength(IDC_INPUT_TEXT), bytes.size());

    Click(IDC_BASE64_ENCODE);
    QString encoded = OutputText();
    EXPECT_EQ(encoded.toLatin1(), bytes.toBase64());

    // Back again: the Base64 text decoded into a file gives the very bytes.
    QString decoded = folder.filePath("decoded.bin");
    dialog->Surface().SetText(IDC_INPUT_TEXT, encoded.toLatin1().constData());
    Click(IDC_OUTPUT_TO_FILE);
    QTest::keyClicks(NameBox(IDC_OUTPUT_FILE), decoded);
    Click(IDC_BASE64_DECODE);
    EXPECT_EQ(ReadFile(decoded), bytes);
    boxes->seen.clear();

    ASSERT_TRUE(DropFiles({WriteFile("gbk.txt", bytes)}));
    // A letter typed and deleted again leaves the file's bytes, GB18030 or LF.
    for (const QByteArray& dropped : {bytes, QByteArray("one\ntwo\n")}) {
        ASSERT_TRUE(DropFiles({WriteFile("dropped.txt", dropped)}));
        Input()->setFocus();
        Input()->Select(5, 5);
        QTest::keyClicks(Input(), "x");
        QTest::keyClick(Input(), Qt::Key_Backspace);
        EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), dropped.toStdString());
    }
    ASSERT_TRUE(DropFiles({WriteFile("gbk.txt", bytes)}));
    Input()->Select(SIZE_MAX, SIZE_MAX);
    QTest::keyClicks(Input(), "!");
    std::string edited = SurfaceText(IDC_INPUT_TEXT);
    EXPECT_EQ(edited, bytes.toStdString() + "!");
    EXPECT_EQ(dialog->Surface().TextLength(IDC_INPUT_TEXT), static_cast<int32_t>(edited.size()));
}

TEST_F(DropTest, FromFileModePutsThePathInTheNameBoxOnly) {
    QString path = WriteFile("名字.txt", "contents");
    dialog->Surface().SetText(IDC_INPUT_TEXT, "untouched");
    Click(IDC_INPUT_FROM_FILE);
    EXPECT_TRUE(DropFiles({path}));
    EXPECT_EQ(SurfaceText(IDC_INPUT_FILE), QFile::encodeName(path).toStdString());
    EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "untouched");
    EXPECT_TRUE(boxes->seen.empty());
}

TEST_F(DropTest, FoldersAndVanishedPathsAreTheWrongThing) {
    dialog->Surface().SetText(IDC_INPUT_TEXT, "untouched");
    ASSERT_TRUE(QDir(folder.path()).mkdir("sub"));
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile);
        if (fromFile) Click(IDC_INPUT_FROM_FILE);
        EXPECT_TRUE(DropFiles({folder.filePath("sub"), WriteFile("after.txt", "x")}));
        ExpectWrongDropWarning();
        EXPECT_TRUE(DropFiles({folder.filePath("gone.txt")}));
        ExpectWrongDropWarning();
        EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "untouched");
        EXPECT_EQ(SurfaceText(IDC_INPUT_FILE), "");
    }
}

TEST_F(DropTest, AFileThatCannotBeOpenedChangesNothingAndSaysNothing) {
    QString pipe = folder.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    dialog->Surface().SetText(IDC_INPUT_TEXT, "untouched");
    EXPECT_TRUE(DropFiles({pipe}));
    EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "untouched");
    EXPECT_TRUE(boxes->seen.empty());
}

// A path of 300 bytes or more would not fit the 300-byte name buffer; cut, it
// could name another file, so it is refused as a whole.
TEST_F(DropTest, PathsLongerThan299BytesAreRefusedNotCut) {
    QByteArray base = QFile::encodeName(folder.path());
    QByteArray directory = base + "/" + QByteArray(200, 'd');
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(directory)));
    for (int length : {299, 300}) {
        SCOPED_TRACE(length);
        QByteArray path = directory + "/" + QByteArray(length - directory.size() - 1, 'f');
        ASSERT_EQ(path.size(), length);
        QFile file(QFile::decodeName(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(length));
        file.close();

        dialog->Surface().SetText(IDC_INPUT_TEXT, "untouched");
        EXPECT_TRUE(DropFiles({QFile::decodeName(path)}));
        if (length == 299) {
            EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "299");
            EXPECT_TRUE(boxes->seen.empty());
        } else {
            ExpectWrongDropWarning();
            EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "untouched");
        }
    }
}

TEST_F(DropTest, OnlyLocalFilesAreTaken) {
    dialog->Surface().SetText(IDC_INPUT_TEXT, "untouched");
    auto* text = new QMimeData;
    text->setText(WriteFile("named.txt", "contents"));
    EXPECT_FALSE(Drop(text));
    auto* remote = new QMimeData;
    remote->setUrls({QUrl("https://example.com/file.txt")});
    EXPECT_FALSE(Drop(remote));
    EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "untouched");
    EXPECT_TRUE(boxes->seen.empty());

    // Files dropped on a child control reach the dialog, not the control.
    for (int id : {IDC_OUTPUT_TEXT, IDC_INPUT_FILE}) EXPECT_FALSE(Control(id)->acceptDrops()) << id;
}

TEST_F(DropTest, TheInputBoxTakesDroppedTextButLeavesFilesToTheDialog) {
    QWidget* box = Input()->viewport();
    auto dropOnBox = [&](QMimeData* mime) {
        QPoint where = box->rect().center();
        QDragEnterEvent enter(where, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &enter);
        QDragMoveEvent move(where, Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &move);
        QDropEvent drop(QPointF(where), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drop);
        QCoreApplication::processEvents();
        WaitUntilIdle();
        delete mime;
    };
    auto* text = new QMimeData;
    text->setText("a\nb");
    dropOnBox(text);
    EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "a\r\nb");

    auto* file = new QMimeData;
    file->setUrls({QUrl::fromLocalFile(WriteFile("dropped.txt", "from the file\n"))});
    dropOnBox(file);
    EXPECT_EQ(SurfaceText(IDC_INPUT_TEXT), "from the file\n") << "loaded, bytes as they are";
}

}  // namespace
}  // namespace quillet::testing
