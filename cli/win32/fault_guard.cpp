#include "cli/fault_guard.h"

#include <cstdlib>

namespace quillet::cli {

// Windows input is read with ReadFile, never mapped, so no page of it can
// fault under the body.
bool RunFaultGuarded(void (*body)(void* context), void* context) {
    body(context);
    return true;
}

bool RunFaultGuarded(void (*body)(void* context), void* context, const void** /*faultAddress*/) {
    body(context);
    return true;
}

void DieOfFault() {
    std::abort();
}

}  // namespace quillet::cli
