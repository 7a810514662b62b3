#pragma once

#include <QDialog>
#include <memory>
#include <string>

#include "rc/dialog_template.h"
#include "shell/qt/qt_dialog_surface.h"
#include "shell/qt/template_controls.h"

namespace quillet {

// The program's one window, built from the IDD_MAIN template. Every command of
// its controls goes to OnCommand; files dropped onto it go to
// HandleDroppedFile; closing it, from "退出" or the title bar, shrinks it away
// and ends it with 0.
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
    // The control with this id, or null.
    QWidget* Control(int id) const;

protected:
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

    TemplateControls controls_;
    std::unique_ptr<QtDialogSurface> surface_;
    bool closing_ = false;
};

}  // namespace quillet
