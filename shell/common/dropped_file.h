#pragma once

#include <string>

#include "front/dialog_surface.h"

namespace quillet {

// What the main dialog does with a file dropped onto it, given the file's path
// as bytes. A folder, a path that names nothing, or a path too long for the
// file name box gets "你拖错东西了". In from-file mode the path goes into the
// input file box; otherwise the file's text (up to its first zero byte)
// replaces the input box's, and a file that cannot be read changes nothing.
void HandleDroppedFile(DialogSurface& surface, const std::string& path);

}  // namespace quillet
