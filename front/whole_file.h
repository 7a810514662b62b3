#pragma once

#include <cstdint>

#include "codec/byte_buffer.h"

namespace quillet {

// Reads a regular file to its end into a new ByteBuffer and stores its length,
// the count of bytes read (which need not be the size the system reports). Null
// (length 0) when the file cannot be opened or read in full, is not a regular
// file, or holds 2 GiB or more.
ByteBuffer* ReadWholeFile(const char* name, int32_t* length);

// Writes the bytes as the file's new content, which replaces the old one only
// when every byte has reached the disk (see platform::SafeFileWriter). True only
// then.
bool WriteWholeFile(const char* name, const unsigned char* data, int32_t length);

}  // namespace quillet
