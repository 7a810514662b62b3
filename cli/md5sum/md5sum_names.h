#pragma once

#include <string>
#include <string_view>

namespace quillet::cli {

// How md5sum lines and messages write file names, as coreutils does.

// Digest lines escape a name that holds a backslash, a line feed or a
// carriage return; check reports ("name: OK") only one with a line feed, and
// leave carriage returns as they are. The line then starts with a backslash.
enum class EscapeFor { kDigestLine, kCheckReport };

bool NeedsEscape(std::string_view name, EscapeFor use);
// The name with "\\" for a backslash, "\n" for a line feed and, in digest
// lines, "\r" for a carriage return.
std::string Escape(std::string_view name, EscapeFor use);
// Undoes Escape; false on a backslash followed by anything else.
bool Unescape(std::string_view text, std::string* name);

// The name as messages on standard error show it: bare when a shell would
// take it as it is, otherwise quoted so that a shell gives back the same
// bytes, with $'...' for control characters and bytes above 0x7F.
std::string QuoteForMessage(std::string_view name);

}  // namespace quillet::cli
