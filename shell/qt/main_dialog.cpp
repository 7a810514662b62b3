#include "shell/qt/main_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <chrono>

#include "front/command_dispatch.h"
#include "front/control_ids.h"
#include "shell/common/conversion_commands.h"
#include "shell/common/dropped_file.h"
#include "shell/qt/app_icon.h"
#include "shell/qt/input_view.h"
#include "shell/qt/resource_script.h"
#include "shell/qt/window_animation.h"

namespace quillet {
namespace {

constexpr std::chrono::milliseconds kWindowAnimation{100};

// Notification codes the window system puts in the high half of a command.
constexpr int kButtonClicked = 0x0000;
constexpr int kEditChange = 0x0300;

// The first local file of a drag, or an empty string when it carries none
// (text, remote addresses).
QString FirstLocalFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) return url.toLocalFile();
    }
    return {};
}

// Reading a dropped file never moves it: take a copy, or a link where the
// source offers nothing else.
bool AcceptAsCopy(QDropEvent* event, bool busy) {
    if (busy || FirstLocalFile(event->mimeData()).isEmpty()) return false;
    Qt::DropActions possible = event->possibleActions();
    if (possible & Qt::CopyAction) {
        event->setDropAction(Qt::CopyAction);
    } else if (possible & Qt::LinkAction) {
        event->setDropAction(Qt::LinkAction);
    } else {
        return false;
    }
    event->accept();
    return true;
}

// The input by which a button or checkbox is pressed.
bool PressesButton(const QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Shortcut:
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            int key = static_cast<const QKeyEvent*>(event)->key();
            return key == Qt::Key_Space || key == Qt::Key_Select || key == Qt::Key_Return ||
                   key == Qt::Key_Enter;
        }
        default:
            return false;
    }
}

}  // namespace

std::unique_ptr<MainDialog> MainDialog::Create(std::string* error) {
    std::optional<DialogTemplate> tpl = LoadDialogTemplate(IDD_MAIN, error);
    if (!tpl) return nullptr;
    return std::unique_ptr<MainDialog>(new MainDialog(*tpl));
}

MainDialog::MainDialog(const DialogTemplate& tpl) {
    controls_ = BuildFromTemplate(*this, tpl);
    surface_ = std::make_unique<QtDialogSurface>(*this, controls_.byId);
    workerSurface_ = std::make_unique<GuiThreadSurface>(*surface_, *this);
    workerSurface_->ReadInPlace(IDC_INPUT_TEXT, qobject_cast<InputView*>(Control(IDC_INPUT_TEXT)));
    ConnectCommands();
}

MainDialog::~MainDialog() {
    // The run may be waiting for this thread to carry out a step for it.
    while (busy_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

QWidget* MainDialog::Control(int id) const {
    auto found = controls_.byId.find(id);
    return found == controls_.byId.end() ? nullptr : found->second;
}

void MainDialog::ConnectCommands() {
    for (const auto& [id, widget] : controls_.byId) {
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            button->installEventFilter(this);
            // clicked, not toggled: a checkbox reports what the user does to it.
            connect(button, &QAbstractButton::clicked, this,
                    [this, id = id] { Command(id, kButtonClicked); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            connect(edit, &QLineEdit::textChanged, this,
                    [this, id = id] { Command(id, kEditChange); });
        }
    }
}

void MainDialog::Command(int id, int notification) {
    // Nothing runs twice, nor starts while another run is under way.
    if (busy_) return;
    uintptr_t wParam = (static_cast<uintptr_t>(notification) << 16) | (id & 0xFFFF);
    if (IsConversionCommand(id)) {
        RunInBackground([wParam](DialogSurface& surface) { OnCommand(surface, wParam, 0); });
        return;
    }
    OnCommand(*surface_, wParam, 0);
}

void MainDialog::HoldInputEdits(bool held) {
    // A run reads the input box's bytes in place, so they must not change
    // under it; the box still scrolls, selects and copies.
    if (auto* box = qobject_cast<InputView*>(Control(IDC_INPUT_TEXT))) box->HoldEdits(held);
}

void MainDialog::RunInBackground(std::function<void(DialogSurface&)> job) {
    busy_ = true;
    HoldInputEdits(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    worker_ = std::thread([this, job = std::move(job)] {
        job(*workerSurface_);
        QMetaObject::invokeMethod(
            this, [this] { FinishRun(); }, Qt::QueuedConnection);
    });
}

void MainDialog::FinishRun() {
    worker_.join();
    busy_ = false;
    HoldInputEdits(false);
    QApplication::restoreOverrideCursor();
    if (closeAfterRun_) close();
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    if (busy_ && PressesButton(event)) return true;
    return QDialog::eventFilter(watched, event);
}

void MainDialog::Open() {
    setWindowIcon(ApplicationIcon());
    ShowGrowingFromCentre(*this, kWindowAnimation);
    Command(IDC_INPUT_FROM_FILE, kButtonClicked);
    Command(IDC_OUTPUT_TO_FILE, kButtonClicked);
    surface_->Focus(IDC_INPUT_TEXT);
}

int MainDialog::Run() {
    Open();
    return exec();
}

void MainDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape is the Cancel command, which this dialog has no use for; it
        // must not reach QDialog, which would reject and close.
        Command(IDCANCEL, kButtonClicked);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Enter presses the default button
}

void MainDialog::closeEvent(QCloseEvent* event) {
    if (busy_) {  // the run's steps need the window: close once it ends
        closeAfterRun_ = true;
        event->ignore();
        return;
    }
    if (closing_) {  // a second close while the first is animating
        event->ignore();
        return;
    }
    closing_ = true;
    HideShrinkingToCentre(*this, kWindowAnimation);
    done(0);
    event->accept();
}

void MainDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (!AcceptAsCopy(event, busy_)) event->ignore();
}

void MainDialog::dragMoveEvent(QDragMoveEvent* event) {
    if (!AcceptAsCopy(event, busy_)) event->ignore();
}

void MainDialog::dropEvent(QDropEvent* event) {
    if (!AcceptAsCopy(event, busy_)) {
        event->ignore();
        return;
    }
    std::string path = QFile::encodeName(FirstLocalFile(event->mimeData())).toStdString();
    // The drop completes first, so that the source is not kept waiting while a
    // message box is up or a large file is read.
    busy_ = true;  // no second drop or command before the run starts
    QMetaObject::invokeMethod(
        this,
        [this, path] {
            busy_ = false;
            RunInBackground([path](DialogSurface& surface) { HandleDroppedFile(surface, path); });
        },
        Qt::QueuedConnection);
}

}  // namespace quillet
