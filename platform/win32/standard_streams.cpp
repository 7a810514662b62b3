#include "platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace quillet::platform {

// Windows hands out no descriptor numbers that a closed standard stream could
// pass on, and has no file names for the streams.
void ReserveClosedStandardStreams() {}

bool StandardStreamWasClosed(int) {
    return false;
}

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

int StandardStreamNamed(const char*) {
    return -1;
}

}  // namespace quillet::platform
