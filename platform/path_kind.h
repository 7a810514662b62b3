#pragma once

namespace quillet::platform {

enum class PathKind { kNothing, kFolder, kFile };

// What `name` names, looked up without opening it: kNothing also when it
// cannot be looked up at all.
PathKind KindOfPath(const char* name);

}  // namespace quillet::platform
