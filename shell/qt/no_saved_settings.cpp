#include "shell/qt/no_saved_settings.h"

#include <QSettings>

namespace quillet {

void WriteNoSettings() {
    // A path below a device, which is no folder: reading finds nothing and
    // every write fails, even for root, before any file or folder is made.
    const QString nowhere = QStringLiteral("/dev/null");
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
}

}  // namespace quillet
