// The real window, driven as a user drives it, for the input box's freezes:
//   input_box_freeze_bench make FILE MIB     writes MIB MiB of mail text
//   input_box_freeze_bench drop FILE         drops FILE onto the window (text mode)
//   input_box_freeze_bench type-md5 FILE     after the drop, types a letter, then MD5
//   input_box_freeze_bench paste MIB         pastes MIB MiB of mail text into the box
//   input_box_freeze_bench keys FILE         after the drop: Ctrl+End, Page Up,
//                                            Shift+Up, typing, Ctrl+Home, Ctrl+A
//   input_box_freeze_bench show FILE SECONDS after the drop, a line typed at the
//                                            end and three lines selected, shown
//                                            for a screenshot
// A thread of its own asks the window's thread every 5 ms to answer and notes
// how long each answer took: the longest is the longest time the window did not
// answer (repaint, take input, show the busy cursor). Prints that longest
// stall and the whole action's time in seconds, the resident memory before the
// action and the peak resident memory in KiB, and the box's size in bytes.
// It builds against any version of the window: it only sends the events a
// user's keys, clipboard and drops would send.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "front/control_ids.h"
#include "shell/qt/main_dialog.h"

namespace {

using quillet::MainDialog;
using Clock = std::chrono::steady_clock;

long StatusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

// Mail text: lines of words up to 76 bytes with CR LF, a word of Chinese
// (UTF-8) now and then.
std::string MailText(size_t size) {
    static const char* const kWords[] = {"Subject:",   "the",  "message", "quoted", "printable",
                                         "attachment", "中文", "regards", "邮件",   "Base64"};
    std::string text;
    text.reserve(size + 80);
    uint32_t state = 22;
    std::string line;
    while (text.size() < size) {
        state = state * 1103515245 + 12345;
        const char* word = kWords[(state >> 16) % 10];
        if (line.size() + std::strlen(word) + 1 > 76) {
            text += line + "\r\n";
            line.clear();
        }
        if (!line.empty()) line += ' ';
        line += word;
    }
    text.resize(size);
    return text;
}

class StallWatch {
public:
    void Start() {
        thread_ = std::thread([this] {
            while (!stop_) {
                Clock::time_point sent = Clock::now();
                QMetaObject::invokeMethod(
                    qApp,
                    [this, sent] {
                        int64_t waited = (Clock::now() - sent).count();
                        if (waited > longest_) longest_ = waited;
                    },
                    Qt::QueuedConnection);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    double StopSeconds() {
        // One more answer, so a stall at the very end is counted too.
        QCoreApplication::processEvents();
        stop_ = true;
        thread_.join();
        QCoreApplication::processEvents();
        return static_cast<double>(longest_) / 1e9;
    }

private:
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> longest_{0};
};

void WaitUntilIdle(MainDialog& dialog) {
    while (dialog.IsBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    dialog.repaint();
    QCoreApplication::processEvents();
}

void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
         const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
}

void DropFile(MainDialog& dialog, const char* path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromLocal8Bit(path))});
    QPoint where = dialog.rect().center();
    QDragEnterEvent enter(where, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    QDropEvent drop(QPointF(where), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &drop);
    QCoreApplication::processEvents();
    WaitUntilIdle(dialog);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: input_box_freeze_bench make FILE MIB | drop FILE | type-md5 FILE | "
                 "paste MIB | keys FILE | show FILE SECONDS\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 3) return Usage();
    std::string mode = argv[1];
    if (mode == "make") {
        if (argc < 4) return Usage();
        std::ofstream(argv[2], std::ios::binary) << MailText(std::stoul(argv[3]) << 20);
        return 0;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
    QApplication app(argc, argv);
    std::unique_ptr<MainDialog> dialog = MainDialog::Create();
    if (!dialog) return 1;
    dialog->Open();
    QWidget* box = dialog->Control(quillet::IDC_INPUT_TEXT);
    box->setFocus();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    QString pasted;
    if (mode == "paste") {
        std::string text = MailText(std::stoul(argv[2]) << 20);
        pasted = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        QApplication::clipboard()->setText(pasted);
        QCoreApplication::processEvents();
    } else if (mode != "drop") {
        DropFile(*dialog, argv[2]);
        box->setFocus();
    }

    // The peak from here on only (the drop before this was measured apart).
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = StatusKib("VmRSS:");
    StallWatch watch;
    watch.Start();
    QElapsedTimer clock;
    clock.start();
    if (mode == "drop") {
        DropFile(*dialog, argv[2]);
    } else if (mode == "type-md5") {
        Key(box, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        dialog->repaint();
        qobject_cast<QAbstractButton*>(dialog->Control(quillet::IDC_MD5))->click();
        WaitUntilIdle(*dialog);
    } else if (mode == "paste") {
        Key(box, Qt::Key_V, Qt::ControlModifier);
        dialog->repaint();
    } else if (mode == "keys") {
        Key(box, Qt::Key_End, Qt::ControlModifier);
        for (int i = 0; i < 3; ++i) Key(box, Qt::Key_PageUp);
        for (int i = 0; i < 10; ++i) Key(box, Qt::Key_Up, Qt::ShiftModifier);
        for (char c : std::string("typed text")) Key(box, Qt::Key_A, Qt::NoModifier, QString(c));
        Key(box, Qt::Key_Home, Qt::ControlModifier);
        Key(box, Qt::Key_A, Qt::ControlModifier);
        dialog->repaint();
    } else if (mode == "show") {
        // For a screenshot: an edit at the end of the dropped text, a
        // selection across lines, then the window stays up a while.
        Key(box, Qt::Key_End, Qt::ControlModifier);
        Key(box, Qt::Key_Return);
        for (QChar c : QStringLiteral("在 100 MiB 的邮件末尾输入: typed here"))
            Key(box, Qt::Key_unknown, Qt::NoModifier, QString(c));
        for (int i = 0; i < 3; ++i) Key(box, Qt::Key_Up, Qt::ShiftModifier);
        QElapsedTimer shown;
        shown.start();
        while (shown.elapsed() < std::stol(argv[3]) * 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } else {
        return Usage();
    }
    double seconds = clock.nsecsElapsed() / 1e9;
    double stall = watch.StopSeconds();
    // What the front end would read: the box's length in bytes.
    long size = dialog->Surface().TextLength(quillet::IDC_INPUT_TEXT);
    std::printf("%.3f %.3f %ld %ld %ld\n", stall, seconds, before, StatusKib("VmHWM:"), size);
    return 0;
}
