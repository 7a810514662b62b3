#pragma once

#include <optional>
#include <string>

#include "rc/dialog_template.h"

namespace quillet {

// Dialog `dialogId` of the built-in resource script. Nothing when the script
// lacks it or does not parse; `error` then says why.
std::optional<DialogTemplate> LoadDialogTemplate(int dialogId, std::string* error = nullptr);

}  // namespace quillet
