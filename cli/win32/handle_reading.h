#pragma once

#include <windows.h>

#include <cstddef>

namespace quillet::cli {

// Inputs on Windows are C runtime descriptors over the system's handles, read
// with ReadFile. Errors are the system's codes (GetLastError).

HANDLE HandleOf(int descriptor);

// The named file, opened for reading while others may go on writing, renaming
// or deleting it, as on POSIX systems; a folder fails to open. Returns its
// descriptor, or -1 with `error` set.
int OpenForReading(const char* name, int* error);

// Standard input's descriptor, or -1 with `error` set when the program was
// started without one.
int StandardInputDescriptor(int* error);

// Standard input when `name` is null, else the named file; `owned` says
// whether the caller must close what it got. Returns the descriptor, or -1 with
// `error` set.
int OpenInput(const char* name, bool* owned, int* error);

// Reads up to `capacity` bytes. Returns the count read, 0 at the end of the
// input, or -1 with `error` set. A pipe whose writer has gone reports that as
// an error; it is the end of the input.
long ReadSome(HANDLE input, unsigned char* destination, size_t capacity, int* error);

// Reads until `capacity` bytes are in or the input ends, so that a pipe's
// small pieces still reach the coders as large ones. Returns the count read
// (less than `capacity` only at the end), or -1 with `error` set.
long ReadFull(HANDLE input, unsigned char* destination, size_t capacity, int* error);

}  // namespace quillet::cli
