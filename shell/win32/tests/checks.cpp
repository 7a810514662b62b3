#include "shell/win32/tests/checks.h"

#include <cstdio>

namespace quillet::driver {

std::string Printable(const std::string& bytes) {
    std::string shown;
    for (unsigned char byte : bytes) {
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    return shown;
}

void Checks::Expect(bool ok, const std::string& what) {
    if (ok) {
        ++passed;
        std::printf("ok   %s\n", what.c_str());
    } else {
        ++failed;
        std::printf("FAIL %s\n", what.c_str());
    }
    std::fflush(stdout);
}

void Checks::ExpectText(const std::string& actual, const std::string& expected,
                        const std::string& what) {
    Expect(actual == expected, what);
    if (actual != expected) {
        std::printf("       got      \"%s\"\n       expected \"%s\"\n", Printable(actual).c_str(),
                    Printable(expected).c_str());
        std::fflush(stdout);
    }
}

bool Checks::Summarize() const {
    std::printf("%d passed, %d failed\n", passed, failed);
    std::fflush(stdout);
    return failed == 0;
}

}  // namespace quillet::driver
