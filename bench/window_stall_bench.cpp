// The real window, driven as a user drives it, timed by how long it did not
// answer: a timer on the window's thread ticks every few milliseconds, and the
// longest gap between its ticks is the longest stall.
//   window_stall_bench result COMMAND INPUT   a conversion's result into the output box
//   window_stall_bench copy MIB               Ctrl+A, Ctrl+C of an output box of MIB MiB
// COMMAND is base64-encode or qp-encode. Prints the longest stall and the whole
// action in seconds, the resident memory before it and its peak by the end of
// it in KiB, the output box's size in bytes, and for copy the seconds a paste
// then takes to read the text from the clipboard (for result, 0).
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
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

// VmRSS or VmHWM of this process, in KiB.
long StatusKib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

class StallProbe {
public:
    StallProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    void Stop() {
        Tick();
        timer_.stop();
    }
    double LongestSeconds() const { return longest_ / 1e9; }
    double Seconds() const { return clock_.nsecsElapsed() / 1e9; }

private:
    void Tick() {
        qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

// Lets the window's event loop run for `ms` milliseconds.
void RunFor(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void PostKey(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers));
}

int Usage() {
    std::fprintf(stderr, "usage: window_stall_bench result COMMAND INPUT | copy MIB\n");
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
    auto* view = qobject_cast<quillet::OutputView*>(dialog->Control(quillet::IDC_OUTPUT_TEXT));
    RunFor(100);

    StallProbe probe;
    long before = 0;
    long peak = 0;
    double paste = 0;
    if (mode == "result" && argc >= 4) {
        int command = std::string(argv[2]) == "qp-encode" ? quillet::IDC_QP_ENCODE
                                                          : quillet::IDC_BASE64_ENCODE;
        qobject_cast<QAbstractButton*>(dialog->Control(quillet::IDC_INPUT_FROM_FILE))->click();
        qobject_cast<QLineEdit*>(dialog->Control(quillet::IDC_INPUT_FILE))
            ->setText(QString::fromLocal8Bit(argv[3]));
        RunFor(50);
        before = StatusKib("VmRSS:");
        probe.Start();
        qobject_cast<QAbstractButton*>(dialog->Control(command))->click();
        while (dialog->IsBusy()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        dialog->update();
        RunFor(300);  // the result painted, and whatever follows it
        probe.Stop();
        peak = StatusKib("VmHWM:");
    } else if (mode == "copy") {
        size_t size = std::stoul(argv[2]) << 20;
        std::string text;
        text.reserve(size + 1);
        while (text.size() + 78 <= size) text.append(76, 'Q').append("\r\n");
        text.resize(size, 'Q');
        dialog->Surface().SetText(quillet::IDC_OUTPUT_TEXT, text.c_str());
        text = std::string();
        view->setFocus();
        RunFor(100);
        before = StatusKib("VmRSS:");
        probe.Start();
        PostKey(view, Qt::Key_A, Qt::ControlModifier);
        PostKey(view, Qt::Key_C, Qt::ControlModifier);
        RunFor(500);
        probe.Stop();
        peak = StatusKib("VmHWM:");
        QElapsedTimer clock;
        clock.start();
        qsizetype pasted = QApplication::clipboard()->text().size();
        paste = clock.nsecsElapsed() / 1e9;
        if (static_cast<size_t>(pasted) != size) {
            std::fprintf(stderr, "copied %lld of %zu characters\n", static_cast<long long>(pasted),
                         size);
            return 1;
        }
    } else {
        return Usage();
    }
    std::printf("%.3f %.3f %ld %ld %zu %.3f\n", probe.LongestSeconds(), probe.Seconds(), before,
                peak, view->Bytes().size(), paste);
    return 0;
}
