#pragma once

#include <cstdint>

#include "codec/byte_buffer.h"

namespace quillet {

// Reads a whole file into a new ByteBuffer and stores its length. Null (length 0)
// when the file cannot be opened or read in full, is a directory, or holds 2 GiB
// or more.
ByteBuffer* ReadWholeFile(const char* name, int32_t* length);

// Creates or truncates the file and writes the bytes in binary mode. True only
// when every byte was written and the file closed cleanly.
bool WriteWholeFile(const char* name, const unsigned char* data, int32_t length);

}  // namespace quillet
