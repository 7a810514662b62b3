#include "shell/qt/resource_script.h"

#include <QFile>

namespace quillet {
namespace {

std::string ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

}  // namespace

std::optional<DialogTemplate> LoadDialogTemplate(int dialogId, std::string* error) {
    // The script and its header travel inside the program.
    return ParseDialogTemplate(ReadResource(QStringLiteral(":/res/quillet.rc")),
                               ReadResource(QStringLiteral(":/res/resource.h")), dialogId, error);
}

}  // namespace quillet
