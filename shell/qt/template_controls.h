#pragma once

#include <QDialog>
#include <QWidget>
#include <map>
#include <vector>

#include "rc/dialog_template.h"
#include "rc/dialog_units.h"

namespace quillet {

struct TemplateControls {
    std::map<int, QWidget*> byId;  // the controls with an id of their own
    DialogBaseUnits baseUnits;
};

// The window flags for a dialog's style bits: title, system menu and close
// button, minimize and maximize buttons only where the style asks for them,
// and never a context-help button.
Qt::WindowFlags WindowFlagsFor(const DialogTemplate& dialog, bool owned);

// Makes `dialog` the template: caption, font, window flags, fixed client size
// in pixels from dialog units, centred on its screen when the style says so,
// accepting dropped files when the extended style says so, and its controls
// created as children at absolute positions in template order. Qt stacks later
// siblings above earlier ones and chains the tab order in creation order, as
// the window system does for a template. No signals are connected.
TemplateControls BuildFromTemplate(QDialog& dialog, const DialogTemplate& tpl);

// Centres the window in its screen's available area; one too large for it is
// put at the area's top left corner instead, so its title bar stays reachable.
void CentreOnScreen(QWidget& window);

}  // namespace quillet
