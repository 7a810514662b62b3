#include "shell/qt/app_icon.h"

#include "front/control_ids.h"

namespace quillet {

QIcon ApplicationIcon() {
    QIcon icon;
    for (int size : {32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/res/quillet-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon IconResource(int id) {
    return id == IDI_MAIN ? ApplicationIcon() : QIcon();
}

}  // namespace quillet
