#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace quillet::platform {
namespace {

bool closedAtStart[3] = {false, false, false};

// The descriptor number that ends `name` after `prefix`, when it is 0, 1 or 2.
int StandardNumberAfter(const char* name, const char* prefix) {
    size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) return -1;
    const char* number = name + length;
    if (number[0] >= '0' && number[0] <= '2' && number[1] == '\0') return number[0] - '0';
    return -1;
}

}  // namespace

void ReserveClosedStandardStreams() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        // open() takes the lowest free number, which is this one. Without a
        // null device the number stays free, but is still known as closed.
        open("/dev/null", O_RDWR);
        closedAtStart[descriptor] = true;
    }
}

bool StandardStreamWasClosed(int descriptor) {
    return descriptor >= 0 && descriptor <= 2 && closedAtStart[descriptor];
}

void UseBinaryStandardStreams() {}

int StandardStreamNamed(const char* name) {
    static const char* const kStreamNames[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (std::strcmp(name, kStreamNames[descriptor]) == 0) return descriptor;
    }
    const std::string ownProcess = "/proc/" + std::to_string(getpid()) + "/fd/";
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        int descriptor = StandardNumberAfter(name, prefix);
        if (descriptor >= 0) return descriptor;
    }
    return StandardNumberAfter(name, ownProcess.c_str());
}

void WriteToStandardError(const std::string& text) {
    std::fputs(text.c_str(), stderr);
}

}  // namespace quillet::platform
