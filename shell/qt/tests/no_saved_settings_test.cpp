#include "shell/qt/no_saved_settings.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QSettings>

namespace quillet::testing {
namespace {

TEST(NoSavedSettingsTest, QtsSettingsAreNeverWritten) {
    WriteNoSettings();
    QString fileName;
    {
        QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
        settings.setValue("FileDialog/history", QStringLiteral("/somewhere"));
        settings.sync();
        fileName = settings.fileName();
        EXPECT_EQ(settings.status(), QSettings::AccessError);
    }
    EXPECT_TRUE(fileName.startsWith(QStringLiteral("/dev/null/"))) << fileName.toStdString();
    EXPECT_FALSE(QFileInfo::exists(fileName));
}

}  // namespace
}  // namespace quillet::testing
