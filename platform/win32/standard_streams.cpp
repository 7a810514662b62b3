#include "platform/standard_streams.h"

namespace quillet::platform {

// Windows hands out no descriptor numbers that a closed standard stream could
// pass on, and has no file names for the streams.
void ReserveClosedStandardStreams() {}

bool StandardStreamWasClosed(int) {
    return false;
}

int StandardStreamNamed(const char*) {
    return -1;
}

}  // namespace quillet::platform
