#include "shell/qt/app_icon.h"

#include "front/control_ids.h"

namespace quillet {

QIcon ApplicationIcon() {
    QIcon icon;
    // The sizes the build embeds, listed once in its CMakeLists.txt.
    for (int size : {QUILLET_ICON_SIZES})
        icon.addFile(QStringLiteral(":/res/quillet-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon IconResource(int id) {
    return id == IDI_MAIN ? ApplicationIcon() : QIcon();
}

}  // namespace quillet
