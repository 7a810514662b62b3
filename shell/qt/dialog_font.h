#pragma once

#include <QFont>
#include <QString>

#include "rc/dialog_template.h"
#include "rc/dialog_units.h"

namespace quillet {

// The installed family to draw `face` with: the face itself where it is
// installed, otherwise the Chinese Song (Ming) serif face that fontconfig
// ranks first. A template's "宋体" rarely exists on Linux, and left to itself Qt
// would fall back to a sans face that changes the look and the dialog units.
QString ResolveFontFamily(const QString& face);

// The template's font, sized in pixels as the window system sizes it:
// MulDiv(points, logical dots per inch, 72).
QFont TemplateFont(const DialogTemplate& dialog);

DialogBaseUnits BaseUnitsOf(const QFont& font);

}  // namespace quillet
