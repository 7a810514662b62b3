#pragma once

#include <sys/stat.h>

namespace quillet::platform {

// Gives `replacement` everything about `original` that a file replacing it by
// rename must carry over: owner and group, permission bits, and every extended
// attribute (ACLs and security labels among them), dropping any the new file
// got from its folder that the original lacks. `status` is the original's.
// False, with errno set, when any of it cannot be given: an owner that is not
// ours to give away, an attribute the system refuses.
bool CarryOverAttributes(int original, const struct stat& status, int replacement);

}  // namespace quillet::platform
