#pragma once

#include <QBasicTimer>
#include <QDialog>
#include <cstdint>
#include <map>

#include "shell/common/about_dialog_proc.h"

class QCloseEvent;
class QKeyEvent;
class QTimerEvent;

namespace quillet {

// The About box: built from the IDD_ABOUT template, with every message that
// matters passed to AboutDialogProc. OK, Enter, Escape and the title bar's close
// button only start the fade-out; the box ends on the fade's last step.
class AboutDialog : public QDialog, public AboutWindow {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* owner);

    // Opens the box and runs it modally; returns the result it ended with.
    intptr_t Run();

    uint32_t GetExStyle() override { return exStyle; }
    void SetExStyle(uint32_t style) override { exStyle = style; }
    bool SetTimer(int id, int milliseconds) override;
    void KillTimer(int id) override;
    void EndDialog(intptr_t result) override;
    LibraryHandle LoadLayeredApi() override;
    SetLayeredAttributesFn FindLayeredAttributes(LibraryHandle module) override;
    void FreeLayeredApi(LibraryHandle module) override;

    // Neither ends the box: they are the OK and Cancel commands.
    void accept() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void Command(int id);

    uint32_t exStyle = 0;
    std::map<int, QBasicTimer> timers;
};

// Whether this platform can change the opacity of a whole top-level window.
bool PlatformHasWindowOpacity();

}  // namespace quillet
