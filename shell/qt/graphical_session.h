#pragma once

#include <string>

namespace quillet {

// Why the window cannot open, found before Qt tries: the platform plugins it
// would use (a -platform argument, else QT_QPA_PLATFORM, else X11) all need a
// display, and the environment names none. Empty when it may try.
std::string MissingGraphicalSession(int argc, char** argv);

// While alive, a failure of Qt to open its platform ends the program with one
// line on standard error and exit status 1, instead of Qt's abort; Qt's
// warnings on the way are held back, and passed on if the platform opens.
class PlatformFailureGuard {
public:
    PlatformFailureGuard();
    ~PlatformFailureGuard();
    PlatformFailureGuard(const PlatformFailureGuard&) = delete;
    PlatformFailureGuard& operator=(const PlatformFailureGuard&) = delete;
};

// The line both print.
extern const char kNoGraphicalSession[];

}  // namespace quillet
