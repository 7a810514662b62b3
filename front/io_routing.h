#pragma once

#include <cstdint>

#include "codec/byte_buffer.h"
#include "front/dialog_surface.h"

namespace quillet {

// The conversion's input, from the input box or the named file. Null when none
// could be obtained; the user has then been told why.
ByteBuffer* AcquireInput(DialogSurface& surface, int32_t* length);

// Sends a result to the output box or the named file and tells the user how a
// file write went. `data` is NUL-terminated; the caller keeps it.
void DeliverOutput(DialogSurface& surface, const unsigned char* data, int32_t length);

}  // namespace quillet
