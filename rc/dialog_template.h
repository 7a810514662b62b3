#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// Window, dialog and control style bits as resource scripts spell them. Only
// the ones the shell reads or a script of ours may name.
namespace rc {
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;

inline constexpr uint32_t WS_EX_DLGMODALFRAME = 0x00000001;
inline constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
inline constexpr uint32_t WS_EX_ACCEPTFILES = 0x00000010;
inline constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x00000200;
inline constexpr uint32_t WS_EX_CONTEXTHELP = 0x00000400;

inline constexpr uint32_t DS_MODALFRAME = 0x0080;
inline constexpr uint32_t DS_SETFONT = 0x0040;
inline constexpr uint32_t DS_CENTER = 0x0800;

inline constexpr uint32_t ES_LEFT = 0x0000;
inline constexpr uint32_t ES_CENTER = 0x0001;
inline constexpr uint32_t ES_RIGHT = 0x0002;
inline constexpr uint32_t ES_MULTILINE = 0x0004;
inline constexpr uint32_t ES_PASSWORD = 0x0020;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x0040;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x0080;
inline constexpr uint32_t ES_READONLY = 0x0800;
inline constexpr uint32_t ES_WANTRETURN = 0x1000;

inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_RADIOBUTTON = 0x4;
inline constexpr uint32_t BS_3STATE = 0x5;
inline constexpr uint32_t BS_AUTO3STATE = 0x6;
inline constexpr uint32_t BS_GROUPBOX = 0x7;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x9;
inline constexpr uint32_t BS_TYPEMASK = 0xF;

inline constexpr uint32_t SS_LEFT = 0x0;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t SS_ICON = 0x3;
inline constexpr uint32_t SS_LEFTNOWORDWRAP = 0xC;
inline constexpr uint32_t SS_TYPEMASK = 0x1F;
}  // namespace rc

// What a control is, from its window class and type style.
enum class ControlKind {
    GroupBox,
    StaticText,
    Icon,
    CheckBox,      // checked and unchecked by the program only
    AutoCheckBox,  // toggles itself when clicked
    PushButton,
    DefPushButton,
    Edit,
    Other,
};

// x, y, width and height in dialog units.
struct DialogRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const DialogRect&) const = default;
};

struct DialogControl {
    int id = 0;
    ControlKind kind = ControlKind::Other;
    std::string windowClass;  // "Button", "Edit", "Static", or the class the script names
    std::string text;         // UTF-8, as in the script
    int imageId = 0;          // an icon control's picture, when named by number
    DialogRect rect;
    uint32_t style = 0;  // with WS_CHILD and WS_VISIBLE as the compiler adds them
    uint32_t exStyle = 0;
};

struct DialogTemplate {
    int id = 0;
    DialogRect rect;  // the client area
    uint32_t style = 0;
    uint32_t exStyle = 0;
    std::string caption;
    std::string fontFace;
    int fontPointSize = 0;
    int fontWeight = 0;
    bool fontItalic = false;
    int fontCharset = 1;
    std::vector<DialogControl> controls;  // template order, which is also the tab order
};

// Reads dialog `dialogId` (a DIALOG or DIALOGEX statement) out of a resource
// script. Symbols resolve through the script's own #defines, then `header`'s,
// then the window-system constants above. Takes the shorthand statements
// (LTEXT, EDITTEXT, PUSHBUTTON, AUTOCHECKBOX, ICON, ...) with the styles the
// resource compiler implies for them, and CONTROL statements. Nothing when the
// dialog is missing or its text is not understood; `error` then says where.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view script, std::string_view header,
                                                  int dialogId, std::string* error = nullptr);

}  // namespace quillet
