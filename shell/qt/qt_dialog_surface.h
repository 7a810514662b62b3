#pragma once

#include <QObject>
#include <map>
#include <string>
#include <string_view>

#include "front/dialog_surface.h"

class QDialog;
class QWidget;

namespace quillet {

// The front end's view of the main dialog, over its real widgets. Texts cross
// as bytes in the locale's multibyte encoding (UTF-8), which stands for the
// ANSI code page; nothing else is converted. The two large boxes keep their
// bytes themselves and are read in place; a name box's text the program set
// comes back byte for byte until the user edits it.
class QtDialogSurface : public DialogSurface {
public:
    QtDialogSurface(QDialog& dialog, std::map<int, QWidget*> controls);

    bool IsChecked(int id) override;
    int32_t TextLength(int id) override;
    int32_t GetText(int id, char* buffer, int32_t capacity) override;
    void SetText(int id, const char* text) override;
    void SetVisible(int id, bool shown) override;
    void Focus(int id) override;
    void Warn(const char* text) override;
    void Inform(const char* text) override;
    void PostClose() override;
    intptr_t RunModal(int templateId) override;
    bool ChooseFile(bool open, const char* filter, const char* defaultExtension,
                    const char* initialFileName, char* path, int32_t capacity) override;

private:
    QWidget* Control(int id) const;
    // The control's text as GetText returns it, up to its first zero byte.
    // A name box's bytes are kept until its text changes, so measuring a text
    // and then reading it converts it once.
    std::string_view Text(int id);
    void ShowMessage(bool warning, const char* text);

    QDialog& dialog_;
    std::map<int, QWidget*> controls_;
    // Each name box's bytes: what SetText gave, or its converted text, until
    // the text changes.
    std::map<int, std::string> texts_;
    std::string unwatchedText_;  // the last text read from any other control
    bool settingText_ = false;
    QObject connections_;  // ends the edit watches with the surface
};

}  // namespace quillet
