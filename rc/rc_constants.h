#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillet::rc {

// The value of a window-system constant a script may name without defining it
// (the style bits of dialog_template.h, the standard button ids, language
// ids), as the resource compiler's own headers give it. Nothing for any other
// name.
std::optional<int64_t> KnownConstant(const std::string& name);

}  // namespace quillet::rc
