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

std::string EmbeddedResourceScript() {
    return ReadResource(QStringLiteral(":/res/quillet.rc"));
}

std::string EmbeddedResourceHeader() {
    return ReadResource(QStringLiteral(":/res/resource.h"));
}

std::optional<DialogTemplate> LoadDialogTemplate(int dialogId, std::string* error) {
    return ParseDialogTemplate(EmbeddedResourceScript(), EmbeddedResourceHeader(), dialogId, error);
}

}  // namespace quillet
