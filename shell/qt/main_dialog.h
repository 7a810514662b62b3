#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "rc/dialog_template.h"
#include "shell/qt/gui_thread_surface.h"
#include "shell/qt/qt_dialog_surface.h"
#include "shell/qt/template_controls.h"

namespace quillet {

// The program's one window, built from the IDD_MAIN template. Every command of
// its controls goes to OnCommand; files dropped onto it go to
// HandleDroppedFile; closing it, from "退出" or the title bar, shrinks it away
// and ends it with 0. Conversions and dropped files are read, converted and
// written on a thread of their own, so the window keeps painting; meanwhile it
// shows the busy cursor, ignores its buttons and checkboxes, and a close waits
// for the run to end.
class MainDialog : public QDialog {
public:
    // Nothing when the built-in template cannot be read; `error` says why.
    static std::unique_ptr<MainDialog> Create(std::string* error = nullptr);
    ~MainDialog() override;

    // What opening the dialog does, in order: the window icon, the window shown
    // growing from its centre, the two mode-switch commands for the unticked
    // checkboxes, the focus in the input box.
    void Open();
    // Opens the dialog and runs it until it ends; returns its result.
    int Run();

    DialogSurface& Surface() { return *surface_; }
    // True while a conversion or a dropped file is being handled.
    bool IsBusy() const { return busy_; }
    // The control with this id, or null.
    QWidget* Control(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    explicit MainDialog(const DialogTemplate& tpl);
    void ConnectCommands();
    // Sends OnCommand the command of control `id` with a notification code in
    // the high 16 bits, as the window system packs it.
    void Command(int id, int notification);
    // Runs `job` on the worker thread with the surface that reaches back here.
    void RunInBackground(std::function<void(DialogSurface&)> job);
    void FinishRun();
    void HoldInputEdits(bool held);

    TemplateControls controls_;
    std::unique_ptr<QtDialogSurface> surface_;
    std::unique_ptr<GuiThreadSurface> workerSurface_;
    std::thread worker_;
    bool busy_ = false;
    bool closeAfterRun_ = false;
    bool closing_ = false;
};

}  // namespace quillet
