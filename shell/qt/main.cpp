#include <signal.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/standard_streams.h"
#include "shell/qt/graphical_session.h"
#include "shell/qt/main_dialog.h"
#include "shell/qt/no_saved_settings.h"

int main(int argc, char* argv[]) {
    // Started without a standard stream, the window's output file could take
    // its number and receive Qt's warnings.
    quillet::platform::ReserveClosedStandardStreams();
    // A named pipe whose reader goes away while we write is a failed write to
    // report, not a reason for the window to vanish.
    signal(SIGPIPE, SIG_IGN);
    std::setlocale(LC_ALL, "");
    std::string noSession = quillet::MissingGraphicalSession(argc, argv);
    if (!noSession.empty()) {
        std::fprintf(stderr, "%s\n", noSession.c_str());
        return 1;
    }
    // A display that is named but does not answer is found only by trying.
    std::optional<quillet::PlatformFailureGuard> platformGuard(std::in_place);
    QApplication app(argc, argv);
    platformGuard.reset();
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QGuiApplication::setDesktopFileName(QStringLiteral("quillet"));

    quillet::WriteNoSettings();

    // Qt's own texts (the message boxes' button) in the user's language.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    std::string error;
    std::unique_ptr<quillet::MainDialog> dialog = quillet::MainDialog::Create(&error);
    if (!dialog) {
        std::fprintf(stderr, "quillet: the built-in dialog template is damaged: %s\n",
                     error.c_str());
        return 1;
    }
    dialog->Run();
    return 0;
}
