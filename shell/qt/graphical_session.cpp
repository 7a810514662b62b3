#include "shell/qt/graphical_session.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quillet {
namespace {

bool Named(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Whether the platform plugin `name` can open without a display server of the
// session: offscreen, minimal, vnc, linuxfb, eglfs and the like can.
bool CanOpen(const QString& name) {
    if (name.startsWith(QLatin1String("xcb"))) return Named("DISPLAY");
    if (name.startsWith(QLatin1String("wayland"))) return Named("WAYLAND_DISPLAY");
    return true;
}

QtMessageHandler previousHandler = nullptr;
struct HeldMessage {
    QtMsgType type;
    QString text;
};
std::vector<HeldMessage>* heldMessages = nullptr;

void HoldOrFail(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", kNoGraphicalSession);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (heldMessages) heldMessages->push_back({type, text});
}

}  // namespace

const char kNoGraphicalSession[] =
    "quillet: cannot open a window: no graphical session (X11 or Wayland) is reachable here";

std::string MissingGraphicalSession(int argc, char** argv) {
    QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0) platforms = QString::fromLocal8Bit(argv[i + 1]);
    if (platforms.isEmpty()) platforms = QStringLiteral("xcb");
    // Qt tries each of a list separated by semicolons.
    for (const QString& name : platforms.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (CanOpen(name.section(QLatin1Char(':'), 0, 0))) return {};
    return kNoGraphicalSession;
}

PlatformFailureGuard::PlatformFailureGuard() {
    heldMessages = new std::vector<HeldMessage>;
    previousHandler = qInstallMessageHandler(HoldOrFail);
}

PlatformFailureGuard::~PlatformFailureGuard() {
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage>* held = heldMessages;
    heldMessages = nullptr;
    QMessageLogContext context;
    for (const HeldMessage& message : *held) {
        if (previousHandler)
            previousHandler(message.type, context, message.text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(message.text));
    }
    delete held;
}

}  // namespace quillet
