#pragma once

#include <cstddef>

namespace quillet::cli {

// Standard input when `name` is null, else the named file opened for reading;
// `owned` says whether the caller must close what it got. A standard stream
// the program was started without holds the null device now, which would read
// as empty, so it is refused with EBADF. Returns the descriptor, or -1 with
// `error` set.
int OpenInput(const char* name, bool* owned, int* error);

// Reads up to `capacity` bytes, retrying after signals. Returns the count read,
// 0 at the end of the input, or -1 on an error.
long ReadSome(int descriptor, unsigned char* destination, size_t capacity);

// Fills `destination` as far as the input allows: keeps reading until it holds
// `capacity` bytes or the input ends, so that a pipe's small pieces still reach
// the coders as large ones. Returns the count read (less than `capacity` only
// at the end), or -1 on an error.
long ReadFull(int descriptor, unsigned char* destination, size_t capacity);

// Writes all `size` bytes, going on after short writes and signals. False on
// an error.
bool WriteAll(int descriptor, const unsigned char* data, size_t size);

}  // namespace quillet::cli
