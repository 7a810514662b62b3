#include "shell/qt/qt_file_chooser.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <cstring>
#include <functional>
#include <string>

#include "front/control_ids.h"
#include "shell/qt/tests/main_dialog_fixture.h"

namespace quillet {
namespace {

constexpr char kFilter[] = "所有文件(*.*)\0*.*\0";
constexpr char kDefaultExtension[] = "txt";

// Closes whatever modal window is up, innermost first, so that a test whose
// dialog did not behave still ends.
void RejectAllModal() {
    while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        dialog->reject();
    }
}

// Once a visible modal window of type T is up, runs `step` on it. A step that
// makes the dialog open a nested box blocks until that box closes, so it must
// schedule its follow-up before it acts.
template <typename T>
void When(std::function<void(T*)> step, int triesLeft = 1000) {
    QTimer::singleShot(10, [step = std::move(step), triesLeft]() mutable {
        auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
        if (window && window->isVisible()) {
            // As a user's click would, give the window the keyboard focus.
            QApplication::setActiveWindow(window);
            if (!QTest::qWaitForWindowActive(window)) ADD_FAILURE() << "window not active";
            step(window);
        } else if (triesLeft == 0) {
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " came up";
            RejectAllModal();
        } else {
            When<T>(std::move(step), triesLeft - 1);
        }
    });
}

// Fails the test and closes every modal window when one is still open after
// 30 s: a dialog that ignores the test's input would block it for good.
class Watchdog {
public:
    Watchdog() {
        timer_.setInterval(30000);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a dialog was still open after 30 s";
                RejectAllModal();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

QLineEdit* NameEdit(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void TypeAndConfirm(QFileDialog* dialog, const QString& name) {
    QTest::keyClicks(NameEdit(dialog), name);
    QTest::keyClick(NameEdit(dialog), Qt::Key_Return);
}

class FileChooserTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        previousDirectory = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        QDir::setCurrent(previousDirectory);
        RejectAllModal();
    }

    std::string Path(const QString& name) {
        return QFile::encodeName(dir.filePath(name)).toStdString();
    }
    void CreateFile(const QString& name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    QTemporaryDir dir;
    QString previousDirectory;
    Watchdog watchdog;
};

// Cancel, Escape and closing the window all leave the path buffer as it was.
TEST_F(FileChooserTest, DismissingReturnsFalseAndKeepsThePath) {
    struct Case {
        bool open;
        std::function<void(QFileDialog*)> dismiss;
    };
    const Case cases[] = {
        {true,
         [](QFileDialog* d) {
             d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
         }},
        {false, [](QFileDialog* d) { QTest::keyClick(NameEdit(d), Qt::Key_Escape); }},
        {true, [](QFileDialog* d) { d->close(); }},
    };
    for (const Case& c : cases) {
        QtFileChooser chooser(c.open, nullptr, kFilter, kDefaultExtension, "keep.txt");
        When<QFileDialog>([&](QFileDialog* d) {
            QTest::keyClicks(NameEdit(d), "typed");
            c.dismiss(d);
        });
        EXPECT_FALSE(chooser.Show()) << "open " << c.open;
        EXPECT_STREQ(chooser.GetPath(), "keep.txt");
        EXPECT_STREQ(chooser.fileTitle, "");
    }
}

// A missing file (Open) or a missing folder (both) is refused with a warning and
// the dialog stays open for another try.
TEST_F(FileChooserTest, MissingFileOrFolderWarnsAndKeepsTheDialogOpen) {
    struct Case {
        bool open;
        const char* typed;
    };
    const Case cases[] = {
        {true, "missing.txt"},
        {true, "no-such-folder/notes.txt"},
        {false, "no-such-folder/report"},
    };
    for (const Case& c : cases) {
        QtFileChooser chooser(c.open, nullptr, kFilter, kDefaultExtension, "");
        bool warned = false;
        bool stillOpen = false;
        When<QFileDialog>([&](QFileDialog* d) {
            When<QMessageBox>([&, d](QMessageBox* box) {
                warned = box->icon() == QMessageBox::Warning;
                When<QFileDialog>([&, d](QFileDialog* same) {
                    stillOpen = same == d;
                    same->reject();
                });
                box->button(QMessageBox::Ok)->click();
            });
            TypeAndConfirm(d, c.typed);
        });
        EXPECT_FALSE(chooser.Show()) << c.typed;
        EXPECT_TRUE(warned) << c.typed;
        EXPECT_TRUE(stillOpen) << c.typed;
        EXPECT_STREQ(chooser.GetPath(), "") << c.typed;
    }
}

TEST_F(FileChooserTest, SaveOverExistingFileAsksAndNoReturnsToTheDialog) {
    CreateFile("exists.txt");
    QtFileChooser chooser(false, nullptr, kFilter, kDefaultExtension, "");
    int questions = 0;
    When<QFileDialog>([&](QFileDialog* d) {
        When<QMessageBox>([&, d](QMessageBox* box) {
            ++questions;
            When<QFileDialog>([&, d](QFileDialog* same) {
                EXPECT_EQ(same, d);
                When<QMessageBox>([&](QMessageBox* again) {
                    ++questions;
                    again->button(QMessageBox::Yes)->click();
                });
                QTest::keyClick(NameEdit(same), Qt::Key_Return);
            });
            box->button(QMessageBox::No)->click();
        });
        TypeAndConfirm(d, "exists.txt");
    });
    EXPECT_TRUE(chooser.Show());
    EXPECT_EQ(questions, 2);
    EXPECT_EQ(chooser.GetPath(), Path("exists.txt"));
}

// A name typed without an extension gets the default one in both dialogs; the
// title buffer gets the bare name.
TEST_F(FileChooserTest, TypedNameWithoutExtensionGetsTheDefault) {
    CreateFile("notes.txt");
    struct Case {
        bool open;
        const char* typed;
        const char* chosen;
    };
    const Case cases[] = {
        {false, "report", "report.txt"},
        {true, "notes", "notes.txt"},
        {false, "report.md", "report.md"},
    };
    for (const Case& c : cases) {
        QtFileChooser chooser(c.open, nullptr, kFilter, kDefaultExtension, "");
        When<QFileDialog>([&](QFileDialog* d) { TypeAndConfirm(d, c.typed); });
        ASSERT_TRUE(chooser.Show()) << c.typed;
        EXPECT_EQ(chooser.GetPath(), Path(c.chosen));
        EXPECT_STREQ(chooser.fileTitle, c.chosen);
    }
}

// The single filter shows its label as given, and its "*.*" lists names
// without a period too; such a file is chosen as it is, without an extension.
TEST_F(FileChooserTest, AllFilesFilterListsNamesWithoutPeriod) {
    CreateFile("README");
    QtFileChooser chooser(true, nullptr, kFilter, kDefaultExtension, "");
    When<QFileDialog>([&](QFileDialog* d) {
        auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        EXPECT_EQ(types->count(), 1);
        EXPECT_EQ(types->currentText(), QStringLiteral("所有文件(*.*)"));

        // The dialog opens in its detail view.
        auto* view = d->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(view->isVisible());
        QModelIndex readme;
        bool listed = QTest::qWaitFor([&] {
            auto* model = view->model();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                QModelIndex index = model->index(row, 0, view->rootIndex());
                if (index.data().toString() == u"README") readme = index;
            }
            return readme.isValid();
        });
        if (!listed) {
            ADD_FAILURE() << "README is not listed";
            d->reject();
            return;
        }
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(readme).center());
        EXPECT_EQ(NameEdit(d)->text(), QStringLiteral("README"));
        d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open)->click();
    });
    ASSERT_TRUE(chooser.Show());
    EXPECT_EQ(chooser.GetPath(), Path("README"));
}

// The initial name arrives cut to 258 bytes and fills the name field.
TEST_F(FileChooserTest, InitialNameIsCopiedUpTo258Bytes) {
    for (size_t length : {size_t{0}, size_t{3}, size_t{258}, size_t{259}, size_t{300}}) {
        std::string name(length, 'n');
        QtFileChooser chooser(false, nullptr, kFilter, kDefaultExtension, name.c_str());
        EXPECT_EQ(std::string(chooser.GetPath()), name.substr(0, 258)) << length;
    }
    QtFileChooser chooser(false, nullptr, kFilter, kDefaultExtension, "draft.txt");
    QString shown;
    When<QFileDialog>([&](QFileDialog* d) {
        shown = NameEdit(d)->text();
        d->reject();
    });
    EXPECT_FALSE(chooser.Show());
    EXPECT_EQ(shown, QStringLiteral("draft.txt"));
}

// Every press starts in the working folder with an empty name field, whatever
// an earlier dialog did and whatever Qt's shared settings remember.
TEST_F(FileChooserTest, EachShowStartsAfresh) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QTemporaryDir elsewhere;
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.setValue("FileDialog/lastVisited", QUrl::fromLocalFile(elsewhere.path()));
        settings.setValue("FileDialog/history",
                          QStringList{QUrl::fromLocalFile(elsewhere.path()).toString()});
    }
    for (bool open : {false, true, false}) {
        QtFileChooser chooser(open, nullptr, kFilter, kDefaultExtension, "");
        When<QFileDialog>([&](QFileDialog* d) {
            EXPECT_EQ(NameEdit(d)->text(), QString());
            EXPECT_EQ(d->directory().absolutePath(), QDir(dir.path()).absolutePath());
            EXPECT_FALSE(d->history().contains(elsewhere.path()));
            // Leave this dialog somewhere else, with a name typed.
            TypeAndConfirm(d, "sub");
            EXPECT_EQ(d->directory().dirName(), QStringLiteral("sub"));
            QTest::keyClicks(NameEdit(d), "left-behind");
            d->reject();
        });
        EXPECT_FALSE(chooser.Show());
    }
}

// The full path must fit the 260-byte buffer with its terminator.
TEST_F(FileChooserTest, PathLongerThan259BytesIsRefused) {
    const int folderLength = static_cast<int>(QFile::encodeName(dir.path()).size()) + 1;
    for (int pathLength : {259, 260}) {
        const QString name = QString(pathLength - folderLength - 4, u'a') + QStringLiteral(".txt");
        QtFileChooser chooser(false, nullptr, kFilter, kDefaultExtension, "");
        When<QFileDialog>([&](QFileDialog* d) { TypeAndConfirm(d, name); });
        bool shown = chooser.Show();
        EXPECT_EQ(shown, pathLength == 259) << pathLength;
        if (shown) {
            EXPECT_EQ(chooser.GetPath(), Path(name));
            EXPECT_EQ(strlen(chooser.GetPath()), 259u);
        } else {
            EXPECT_STREQ(chooser.GetPath(), "");
        }
    }
}

// A long name fills the 64-byte title buffer up to the last whole character
// that fits; "文" takes 3 bytes.
TEST_F(FileChooserTest, LongFileTitleIsCutOnACharacterBoundary) {
    struct Case {
        int leading;
        std::string title;
    };
    const Case cases[] = {
        {60, std::string(60, 'a') + "文"},
        {62, std::string(62, 'a')},
    };
    for (const Case& c : cases) {
        const QString name = QString(c.leading, u'a') + QStringLiteral("文件.txt");
        QtFileChooser chooser(false, nullptr, kFilter, kDefaultExtension, "");
        When<QFileDialog>([&](QFileDialog* d) {
            NameEdit(d)->setText(name);
            QTest::keyClick(NameEdit(d), Qt::Key_Return);
        });
        ASSERT_TRUE(chooser.Show());
        EXPECT_EQ(chooser.GetPath(), Path(name));
        EXPECT_EQ(std::string(chooser.fileTitle), c.title);
    }
}

// Through the main dialog: a browse button's choice lands in its own name box
// only, a cancel changes nothing, and the checkboxes stay as they were.
class BrowseButtonTest : public testing::MainDialogTest {
protected:
    // Presses browse button `id` and lets `step` work the file dialog it opens.
    void Browse(int id, std::function<void(QFileDialog*)> step) {
        When<QFileDialog>([this, step = std::move(step)](QFileDialog* d) {
            EXPECT_EQ(d->parentWidget(), dialog.get());
            step(d);
        });
        Click(id);
    }
    void ExpectModes(bool fromFile, bool toFile) {
        EXPECT_EQ(CheckBox(IDC_INPUT_FROM_FILE)->isChecked(), fromFile);
        EXPECT_EQ(CheckBox(IDC_OUTPUT_TO_FILE)->isChecked(), toFile);
    }

    Watchdog watchdog;
};

TEST_F(BrowseButtonTest, ChosenPathFillsOnlyItsNameBox) {
    const QString input = WriteFile(QStringLiteral("in.txt"), "data");
    Click(IDC_INPUT_FROM_FILE);
    Click(IDC_OUTPUT_TO_FILE);
    NameBox(IDC_OUTPUT_FILE)->setText(QStringLiteral("out-before"));

    Browse(IDC_INPUT_BROWSE, [&](QFileDialog* d) { TypeAndConfirm(d, input); });
    EXPECT_EQ(NameBox(IDC_INPUT_FILE)->text(), input);
    EXPECT_EQ(NameBox(IDC_OUTPUT_FILE)->text(), QStringLiteral("out-before"));
    ExpectModes(true, true);

    NameBox(IDC_INPUT_FILE)->setText(QStringLiteral("in-before"));
    Browse(IDC_OUTPUT_BROWSE,
           [&](QFileDialog* d) { TypeAndConfirm(d, folder.filePath(QStringLiteral("report"))); });
    EXPECT_EQ(NameBox(IDC_OUTPUT_FILE)->text(), folder.filePath(QStringLiteral("report.txt")));
    EXPECT_EQ(NameBox(IDC_INPUT_FILE)->text(), QStringLiteral("in-before"));
    ExpectModes(true, true);
    EXPECT_TRUE(boxes->seen.empty());
}

TEST_F(BrowseButtonTest, CancelLeavesTheNameBoxUnchanged) {
    Click(IDC_OUTPUT_TO_FILE);
    for (int id : {IDC_INPUT_BROWSE, IDC_OUTPUT_BROWSE}) {
        const int box = id == IDC_INPUT_BROWSE ? IDC_INPUT_FILE : IDC_OUTPUT_FILE;
        if (id == IDC_INPUT_BROWSE) Click(IDC_INPUT_FROM_FILE);
        NameBox(box)->setText(QStringLiteral("before"));
        Browse(id, [](QFileDialog* d) {
            QTest::keyClicks(NameEdit(d), "typed");
            d->reject();
        });
        EXPECT_EQ(NameBox(box)->text(), QStringLiteral("before")) << id;
    }
    ExpectModes(true, true);
    EXPECT_TRUE(boxes->seen.empty());
}

}  // namespace
}  // namespace quillet

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's file dialog keeps shared settings in the user's configuration; the
    // tests read and write their own.
    QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configuration.path()));
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
