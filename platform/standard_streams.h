#pragma once

#include <string>

namespace quillet::platform {

// A standard descriptor (0, 1 or 2) that a program starts without would be
// handed to the next file it opens, which would then receive its output or be
// read as its input. Opens the null device onto each closed one, and remembers
// which they were, so that using them fails as a closed descriptor would.
// Call first thing in main.
void ReserveClosedStandardStreams();
bool StandardStreamWasClosed(int descriptor);

// Standard input and output carry bytes as they are. On Windows the C runtime
// would otherwise write LF as CR LF and take a Ctrl+Z byte for the end of the
// input; elsewhere there is nothing to do.
void UseBinaryStandardStreams();

// The standard descriptor a file name stands for (/dev/stdout, /dev/fd/1,
// /proc/self/fd/1 name 1), or -1 for any other name.
int StandardStreamNamed(const char* name);
// The descriptor any such name stands for, whatever its number (/dev/fd/3,
// /proc/self/fd/7, /proc/<this process>/fd/5), or -1 for any other name.
// Windows has no such names.
int DescriptorNamed(const char* name);

// Writes a message, in the program's own code page, to standard error. On
// Windows a console is given it in UTF-16, so that it shows right whatever the
// console's code page; redirected, it stays in the program's code page, with
// CR LF line ends.
void WriteToStandardError(const std::string& text);

}  // namespace quillet::platform
