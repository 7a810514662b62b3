#include "rc/rc_constants.h"

#include <map>

#include "rc/dialog_template.h"

namespace quillet::rc {

std::optional<int64_t> KnownConstant(const std::string& name) {
    static const std::map<std::string, int64_t> constants = {
        {"WS_OVERLAPPED", 0},
        {"WS_POPUP", rc::WS_POPUP},
        {"WS_CHILD", rc::WS_CHILD},
        {"WS_VISIBLE", rc::WS_VISIBLE},
        {"WS_DISABLED", rc::WS_DISABLED},
        {"WS_CAPTION", rc::WS_CAPTION},
        {"WS_BORDER", rc::WS_BORDER},
        {"WS_DLGFRAME", rc::WS_DLGFRAME},
        {"WS_VSCROLL", rc::WS_VSCROLL},
        {"WS_HSCROLL", rc::WS_HSCROLL},
        {"WS_SYSMENU", rc::WS_SYSMENU},
        {"WS_THICKFRAME", rc::WS_THICKFRAME},
        {"WS_GROUP", rc::WS_GROUP},
        {"WS_TABSTOP", rc::WS_TABSTOP},
        {"WS_MINIMIZEBOX", rc::WS_MINIMIZEBOX},
        {"WS_MAXIMIZEBOX", rc::WS_MAXIMIZEBOX},
        {"WS_EX_DLGMODALFRAME", rc::WS_EX_DLGMODALFRAME},
        {"WS_EX_TOPMOST", rc::WS_EX_TOPMOST},
        {"WS_EX_ACCEPTFILES", rc::WS_EX_ACCEPTFILES},
        {"WS_EX_TOOLWINDOW", rc::WS_EX_TOOLWINDOW},
        {"WS_EX_CLIENTEDGE", rc::WS_EX_CLIENTEDGE},
        {"WS_EX_CONTEXTHELP", rc::WS_EX_CONTEXTHELP},
        {"DS_MODALFRAME", rc::DS_MODALFRAME},
        {"DS_SETFONT", rc::DS_SETFONT},
        {"DS_CENTER", rc::DS_CENTER},
        {"ES_LEFT", rc::ES_LEFT},
        {"ES_CENTER", rc::ES_CENTER},
        {"ES_RIGHT", rc::ES_RIGHT},
        {"ES_MULTILINE", rc::ES_MULTILINE},
        {"ES_PASSWORD", rc::ES_PASSWORD},
        {"ES_AUTOVSCROLL", rc::ES_AUTOVSCROLL},
        {"ES_AUTOHSCROLL", rc::ES_AUTOHSCROLL},
        {"ES_READONLY", rc::ES_READONLY},
        {"ES_WANTRETURN", rc::ES_WANTRETURN},
        {"BS_PUSHBUTTON", rc::BS_PUSHBUTTON},
        {"BS_DEFPUSHBUTTON", rc::BS_DEFPUSHBUTTON},
        {"BS_CHECKBOX", rc::BS_CHECKBOX},
        {"BS_AUTOCHECKBOX", rc::BS_AUTOCHECKBOX},
        {"BS_RADIOBUTTON", rc::BS_RADIOBUTTON},
        {"BS_3STATE", rc::BS_3STATE},
        {"BS_AUTO3STATE", rc::BS_AUTO3STATE},
        {"BS_GROUPBOX", rc::BS_GROUPBOX},
        {"BS_AUTORADIOBUTTON", rc::BS_AUTORADIOBUTTON},
        {"SS_LEFT", rc::SS_LEFT},
        {"SS_CENTER", rc::SS_CENTER},
        {"SS_RIGHT", rc::SS_RIGHT},
        {"SS_ICON", rc::SS_ICON},
        {"SS_LEFTNOWORDWRAP", rc::SS_LEFTNOWORDWRAP},
        {"IDOK", 1},
        {"IDCANCEL", 2},
        {"LANG_NEUTRAL", 0},
        {"SUBLANG_NEUTRAL", 0},
        {"SUBLANG_DEFAULT", 1},
        {"LANG_ENGLISH", 0x09},
        {"SUBLANG_ENGLISH_US", 1},
        {"LANG_CHINESE", 0x04},
        {"SUBLANG_CHINESE_SIMPLIFIED", 2},
    };
    auto found = constants.find(name);
    if (found == constants.end()) return std::nullopt;
    return found->second;
}

}  // namespace quillet::rc
