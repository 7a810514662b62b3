// The real window, driven as a user drives it, for the goals of the output box:
//   window_box_bench box COMMAND INPUT          result into the output box
//   window_box_bench file COMMAND INPUT OUTPUT  the same conversion written to a file
//   window_box_bench copy MIB                   Ctrl+A, Ctrl+C of a box of MIB MiB
// COMMAND is base64-encode or qp-encode. The time runs from the button's click
// until the window has painted the result and takes input again (or, for copy,
// until the clipboard holds the text and gives it back). Prints the seconds,
// the resident memory before the click and the peak resident memory in KiB,
// the result's size in bytes, and the CPU seconds (user and system) of all
// the process's threads, which the other work on a shared machine disturbs
// less than the wall time.
#include <sys/resource.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "front/control_ids.h"
#include "shell/qt/main_dialog.h"
#include "shell/qt/output_view.h"

namespace {

using quillet::MainDialog;

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// VmRSS or VmHWM of this process, in KiB.
long StatusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

void Press(MainDialog& dialog, int id) {
    qobject_cast<QAbstractButton*>(dialog.Control(id))->click();
}

void WaitUntilIdle(MainDialog& dialog) {
    while (dialog.IsBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

int CommandId(const std::string& name) {
    if (name == "base64-encode") return quillet::IDC_BASE64_ENCODE;
    if (name == "qp-encode") return quillet::IDC_QP_ENCODE;
    return -1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: window_box_bench box COMMAND INPUT | file COMMAND INPUT OUTPUT | "
                 "copy MIB\n");
    return 2;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) return Usage();
    std::string mode = argv[1];
    std::unique_ptr<MainDialog> dialog = MainDialog::Create();
    if (!dialog) return 1;
    dialog->Open();
    // The file path's "成功" box is answered at once.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    answer.start(1);
    auto* view = qobject_cast<quillet::OutputView*>(dialog->Control(quillet::IDC_OUTPUT_TEXT));
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    long before = 0;
    double cpuBefore = 0;
    if (mode == "box" || mode == "file") {
        int command = CommandId(argv[2]);
        if (command < 0 || argc < (mode == "box" ? 4 : 5)) return Usage();
        Press(*dialog, quillet::IDC_INPUT_FROM_FILE);
        qobject_cast<QLineEdit*>(dialog->Control(quillet::IDC_INPUT_FILE))
            ->setText(QString::fromLocal8Bit(argv[3]));
        if (mode == "file") {
            Press(*dialog, quillet::IDC_OUTPUT_TO_FILE);
            qobject_cast<QLineEdit*>(dialog->Control(quillet::IDC_OUTPUT_FILE))
                ->setText(QString::fromLocal8Bit(argv[4]));
        }
        QCoreApplication::processEvents();
        before = StatusKib("VmRSS:");
        cpuBefore = CpuSeconds();
        clock.start();
        Press(*dialog, command);
        WaitUntilIdle(*dialog);
        dialog->repaint();  // the result on screen, the window free again
        QCoreApplication::processEvents();
    } else if (mode == "copy") {
        size_t size = std::stoul(argv[2]) << 20;
        std::string text;
        text.reserve(size + 1);
        while (text.size() + 78 <= size) text.append(76, 'Q').append("\r\n");
        text.resize(size, 'Q');
        dialog->Surface().SetText(quillet::IDC_OUTPUT_TEXT, text.c_str());
        text = std::string();
        QCoreApplication::processEvents();
        before = StatusKib("VmRSS:");
        cpuBefore = CpuSeconds();
        clock.start();
        view->setFocus();
        Key(view, Qt::Key_A, Qt::ControlModifier);
        Key(view, Qt::Key_C, Qt::ControlModifier);
        // What a paste takes from the clipboard.
        qsizetype pasted = QApplication::clipboard()->text().size();
        if (static_cast<size_t>(pasted) != size) {
            std::fprintf(stderr, "copied %lld of %zu characters\n", static_cast<long long>(pasted),
                         size);
            return 1;
        }
    } else {
        return Usage();
    }
    double seconds = clock.nsecsElapsed() / 1e9;
    double cpu = CpuSeconds() - cpuBefore;
    std::printf("%.3f %ld %ld %zu %.3f\n", seconds, before, StatusKib("VmHWM:"),
                view->Bytes().size(), cpu);
    return 0;
}
