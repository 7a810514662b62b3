#include "shell/qt/template_controls.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "shell/qt/app_icon.h"
#include "shell/qt/dialog_font.h"
#include "shell/qt/group_box_frame.h"
#include "shell/qt/input_view.h"
#include "shell/qt/output_view.h"

namespace quillet {
namespace {

constexpr int kIconSize = 32;

QRect ToQRect(const PixelRect& rect) {
    return QRect(rect.x, rect.y, rect.width, rect.height);
}

bool Has(uint32_t style, uint32_t bits) {
    return (style & bits) == bits;
}

QWidget* MakeStatic(const DialogControl& control, QWidget* parent) {
    auto* label = new QLabel(QString::fromStdString(control.text), parent);
    label->setTextFormat(Qt::PlainText);
    uint32_t type = control.style & rc::SS_TYPEMASK;
    Qt::Alignment horizontal = type == rc::SS_CENTER  ? Qt::AlignHCenter
                               : type == rc::SS_RIGHT ? Qt::AlignRight
                                                      : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    label->setWordWrap(type != rc::SS_LEFTNOWORDWRAP);
    // A static control paints its whole rectangle with the dialog's background;
    // the empty one beside a group box's caption exists to blank the frame line.
    label->setAutoFillBackground(true);
    return label;
}

QWidget* MakeIcon(const DialogControl& control, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(IconResource(control.imageId).pixmap(kIconSize, kIconSize));
    return label;
}

QWidget* MakeEdit(const DialogControl& control, QWidget* parent) {
    bool readOnly = Has(control.style, rc::ES_READONLY);
    if (!Has(control.style, rc::ES_MULTILINE)) {
        auto* edit = new QLineEdit(parent);
        edit->setReadOnly(readOnly);
        edit->setFrame(Has(control.style, rc::WS_BORDER) ||
                       Has(control.exStyle, rc::WS_EX_CLIENTEDGE));
        if (Has(control.style, rc::ES_PASSWORD)) edit->setEchoMode(QLineEdit::Password);
        uint32_t align = control.style & (rc::ES_CENTER | rc::ES_RIGHT);
        edit->setAlignment(align == rc::ES_CENTER  ? Qt::AlignHCenter
                           : align == rc::ES_RIGHT ? Qt::AlignRight
                                                   : Qt::AlignLeft);
        edit->setAcceptDrops(false);
        return edit;
    }
    QAbstractScrollArea* box;
    if (readOnly) {
        // A read-only box only shows a result, which may be hundreds of
        // megabytes: a view that draws the lines on screen, never a document.
        box = new OutputView(parent);
        // Read-only edit boxes show the dialog's face colour, not a writing field.
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
        box->setPalette(palette);
    } else {
        // A view over the box's own bytes, which may be hundreds of megabytes:
        // lines are laid out only on screen, and never wrap.
        box = new InputView(Has(control.style, rc::ES_WANTRETURN), parent);
    }
    box->setVerticalScrollBarPolicy(Has(control.style, rc::WS_VSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                       : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Has(control.style, rc::WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAlwaysOff);
    return box;
}

QWidget* MakeControl(const DialogControl& control, QWidget* parent) {
    QString text = QString::fromStdString(control.text);
    switch (control.kind) {
        case ControlKind::GroupBox:
            return new GroupBoxFrame(text, parent);
        case ControlKind::StaticText:
            return MakeStatic(control, parent);
        case ControlKind::Icon:
            return MakeIcon(control, parent);
        case ControlKind::CheckBox:
        case ControlKind::AutoCheckBox: {
            auto* box = new QCheckBox(text, parent);
            // It sits on a group box's frame in our dialog: paint over the line.
            box->setAutoFillBackground(true);
            return box;
        }
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(text, parent);
            button->setAutoDefault(true);
            button->setDefault(control.kind == ControlKind::DefPushButton);
            return button;
        }
        case ControlKind::Edit:
            return MakeEdit(control, parent);
        case ControlKind::Other:
            break;
    }
    return new QWidget(parent);
}

}  // namespace

Qt::WindowFlags WindowFlagsFor(const DialogTemplate& dialog, bool owned) {
    Qt::WindowFlags flags = (owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (Has(dialog.style, rc::WS_CAPTION)) flags |= Qt::WindowTitleHint;
    if (Has(dialog.style, rc::WS_SYSMENU))
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // For a top-level window these two bits are the minimize and maximize boxes.
    if (Has(dialog.style, rc::WS_MINIMIZEBOX)) flags |= Qt::WindowMinimizeButtonHint;
    if (Has(dialog.style, rc::WS_MAXIMIZEBOX)) flags |= Qt::WindowMaximizeButtonHint;
    if (Has(dialog.exStyle, rc::WS_EX_TOPMOST)) flags |= Qt::WindowStaysOnTopHint;
    return flags;
}

void CentreOnScreen(QWidget& window) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QPoint topLeft =
        QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), area).topLeft();
    // A window larger than the screen (a high scale factor on a small screen)
    // keeps its title bar and its top left corner on the screen.
    window.move(std::max(topLeft.x(), area.left()), std::max(topLeft.y(), area.top()));
}

TemplateControls BuildFromTemplate(QDialog& dialog, const DialogTemplate& tpl) {
    dialog.setWindowFlags(WindowFlagsFor(tpl, dialog.parentWidget() != nullptr));
    dialog.setWindowTitle(QString::fromStdString(tpl.caption));
    QFont font = TemplateFont(tpl);
    dialog.setFont(font);

    TemplateControls controls;
    controls.baseUnits = BaseUnitsOf(font);
    PixelRect client = DialogRectToPixels(tpl.rect, controls.baseUnits);
    dialog.setFixedSize(client.width, client.height);
    dialog.setAcceptDrops(Has(tpl.exStyle, rc::WS_EX_ACCEPTFILES));

    for (const DialogControl& control : tpl.controls) {
        QWidget* widget = MakeControl(control, &dialog);
        QRect rect = ToQRect(DialogRectToPixels(control.rect, controls.baseUnits));
        if (control.kind == ControlKind::Icon) rect.setSize(QSize(kIconSize, kIconSize));
        widget->setGeometry(rect);
        widget->setObjectName(QStringLiteral("control_%1").arg(control.id));
        widget->setEnabled(!Has(control.style, rc::WS_DISABLED));
        if (!Has(control.style, rc::WS_TABSTOP))
            widget->setFocusPolicy(Qt::FocusPolicy(widget->focusPolicy() & ~Qt::TabFocus));
        widget->setVisible(Has(control.style, rc::WS_VISIBLE));
        if (control.id != -1) controls.byId[control.id] = widget;
    }
    if (Has(tpl.style, rc::DS_CENTER)) CentreOnScreen(dialog);
    return controls;
}

}  // namespace quillet
