#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace quillet::platform {
namespace {

bool closedAtStart[3] = {false, false, false};

// The descriptor number that ends `name` after `prefix`, or -1.
int NumberAfter(const char* name, const char* prefix) {
    size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) return -1;
    const char* digits = name + length;
    if (digits[0] < '0' || digits[0] > '9') return -1;
    long number = 0;
    for (const char* digit = digits; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') return -1;
        number = number * 10 + (*digit - '0');
        if (number > INT_MAX) return -1;
    }
    return static_cast<int>(number);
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

int DescriptorNamed(const char* name) {
    static const char* const kStreamNames[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (std::strcmp(name, kStreamNames[descriptor]) == 0) return descriptor;
    }
    for (const char* prefix : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
        int descriptor = NumberAfter(name, prefix);
        if (descriptor >= 0) return descriptor;
    }
    const std::string ownProcess = "/proc/" + std::to_string(getpid()) + "/fd/";
    return NumberAfter(name, ownProcess.c_str());
}

int StandardStreamNamed(const char* name) {
    const int descriptor = DescriptorNamed(name);
    return descriptor <= 2 ? descriptor : -1;
}

void WriteToStandardError(const std::string& text) {
    std::fputs(text.c_str(), stderr);
}

}  // namespace quillet::platform
