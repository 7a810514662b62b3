#include "cli/fault_guard.h"

namespace quillet::cli {

// Windows input is read with ReadFile, never mapped, so no page of it can
// fault under the body.
bool RunFaultGuarded(void (*body)(void* context), void* context) {
    body(context);
    return true;
}

}  // namespace quillet::cli
