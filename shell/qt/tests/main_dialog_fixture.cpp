#include "shell/qt/tests/main_dialog_fixture.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace quillet::testing {

void MainDialogTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    std::string error;
    dialog = MainDialog::Create(&error);
    ASSERT_TRUE(dialog) << error;
    boxes = std::make_unique<MessageBoxCatcher>();
    dialog->Open();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
}

void MainDialogTest::TearDown() {
    boxes.reset();
    dialog.reset();
}

void MainDialogTest::Click(int id) {
    QWidget* control = Control(id);
    ASSERT_TRUE(control);
    ASSERT_TRUE(control->isVisible()) << id;
    QTest::mouseClick(control, Qt::LeftButton);
    WaitUntilIdle();
}

void MainDialogTest::WaitUntilIdle() {
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (dialog->IsBusy() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(dialog->IsBusy()) << "the run did not end";
}

std::string MainDialogTest::SurfaceText(int id) const {
    DialogSurface& surface = dialog->Surface();
    std::string text(static_cast<size_t>(surface.TextLength(id)) + 1, '\0');
    int32_t copied = surface.GetText(id, text.data(), static_cast<int32_t>(text.size()));
    text.resize(static_cast<size_t>(copied));
    return text;
}

QString MainDialogTest::WriteFile(const QString& name, const QByteArray& bytes) const {
    QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray MainDialogTest::ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<missing>";
    return file.readAll();
}

int MainDialogTest::ExecWith(std::function<void()> action) {
    QTimer::singleShot(0, dialog.get(), action);
    // Long enough for a posted close and its animation to run.
    QTimer::singleShot(300, dialog.get(), [this] {
        if (dialog->isVisible()) dialog->done(-1);
    });
    return dialog->exec();
}

}  // namespace quillet::testing
