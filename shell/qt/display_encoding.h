#pragma once

#include <QString>
#include <string_view>

#include "shell/common/text_view/display_decoding.h"

namespace quillet {

// The bytes as a Qt string, in the encoding a box shows them in (by default
// the one chosen for them): every byte that does not decode is one U+FFFD.
QString DecodeForDisplay(std::string_view bytes, DisplayEncoding encoding);
QString DecodeForDisplay(std::string_view bytes);

}  // namespace quillet
