#pragma once

#include <QIcon>

namespace quillet {

// The application icon (IDI_MAIN) at every size it is drawn in.
QIcon ApplicationIcon();

// The icon a template names by resource id; a null icon for an unknown id.
QIcon IconResource(int id);

}  // namespace quillet
