#include "shell/qt/about_dialog.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QString>
#include <QTimerEvent>
#include <optional>

#include "front/control_ids.h"
#include "shell/qt/resource_script.h"
#include "shell/qt/template_controls.h"

namespace quillet {
namespace {

// Stands for the loaded library: Qt's opacity call needs nothing loaded, but
// the procedure tells "found" from "missing" by a non-null handle.
char windowOpacityApi = 0;

bool SetWindowOpacityByte(AboutWindow& window, uint32_t /*colorKey*/, uint8_t alpha,
                          uint32_t flags) {
    auto* dialog = dynamic_cast<AboutDialog*>(&window);
    if (dialog == nullptr || (flags & OPACITY_BY_ALPHA) == 0) {
        return false;
    }
    dialog->setWindowOpacity(alpha / 255.0);
    // On X11 the new opacity waits in the client's request buffer until
    // something flushes it, and between timer events nothing does: without a
    // repaint the fade would show as one jump at the next key press.
    dialog->update();
    return true;
}

}  // namespace

bool PlatformHasWindowOpacity() {
    // Only these platform plugins pass a top-level window's opacity on to the
    // window system; elsewhere (offscreen, minimal, framebuffers) the call would
    // be stored and never shown, so the box goes without fading.
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows") ||
           platform == QLatin1String("cocoa");
}

AboutDialog::AboutDialog(QWidget* owner) : QDialog(owner) {
    std::optional<DialogTemplate> tpl = LoadDialogTemplate(IDD_ABOUT);
    if (!tpl) {
        return;  // an empty box still fades and closes
    }
    TemplateControls controls = BuildFromTemplate(*this, *tpl);
    if (auto* ok = qobject_cast<QPushButton*>(controls.byId[IDOK])) {
        connect(ok, &QPushButton::clicked, this, [this] { Command(IDOK); });
    }
}

intptr_t AboutDialog::Run() {
    AboutDialogProc(*this, MSG_INITDIALOG, 0, 0);
    return exec();
}

bool AboutDialog::SetTimer(int id, int milliseconds) {
    QBasicTimer& timer = timers[id];
    timer.start(milliseconds, this);  // a running timer starts its period anew
    return timer.isActive();
}

void AboutDialog::KillTimer(int id) {
    auto found = timers.find(id);
    if (found != timers.end()) {
        found->second.stop();
    }
}

void AboutDialog::EndDialog(intptr_t result) {
    QDialog::done(static_cast<int>(result));
}

LibraryHandle AboutDialog::LoadLayeredApi() {
    return PlatformHasWindowOpacity() ? &windowOpacityApi : nullptr;
}

SetLayeredAttributesFn AboutDialog::FindLayeredAttributes(LibraryHandle module) {
    return module == &windowOpacityApi ? &SetWindowOpacityByte : nullptr;
}

void AboutDialog::FreeLayeredApi(LibraryHandle /*module*/) {}

void AboutDialog::accept() {
    Command(IDOK);
}

void AboutDialog::reject() {
    Command(IDCANCEL);
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    bool plain = event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier;
    if (plain && event->key() == Qt::Key_Escape) {
        Command(IDCANCEL);
    } else if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Command(IDOK);  // the default button's command, wherever the focus is
    } else {
        QDialog::keyPressEvent(event);
    }
}

// The title bar's close button is the Cancel command; the window stays until
// its fade-out ends it.
void AboutDialog::closeEvent(QCloseEvent* event) {
    event->ignore();
    Command(IDCANCEL);
}

void AboutDialog::timerEvent(QTimerEvent* event) {
    for (const auto& [id, timer] : timers) {
        if (timer.timerId() == event->timerId()) {
            AboutDialogProc(*this, MSG_TIMER, static_cast<uintptr_t>(id), 0);
            return;
        }
    }
    QDialog::timerEvent(event);
}

void AboutDialog::Command(int id) {
    AboutDialogProc(*this, MSG_COMMAND, static_cast<uintptr_t>(id), 0);
}

}  // namespace quillet
