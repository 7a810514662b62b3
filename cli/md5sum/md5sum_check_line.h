#pragma once

#include <string>
#include <string_view>

namespace quillet::cli {

// One line of a checksum list, in either form md5sum writes:
//   DIGEST  NAME      (or DIGEST *NAME)
//   MD5 (NAME) = DIGEST
// either preceded by a backslash when NAME is escaped.
struct CheckEntry {
    std::string name;
    unsigned char digest[16];
};

// Reads lists line by line. A list that has used "DIGEST NAME" with one
// space (as BSD's md5 -r writes) must keep to it, and one that has used two
// must keep to that, so that a name cannot start with a space or "*" by
// accident; the parser remembers which it has seen.
class CheckLineParser {
public:
    // `line` without its line end (LF, or CR LF). False when the line is not a
    // checksum line.
    bool Parse(std::string_view line, CheckEntry* entry);

private:
    enum class Spacing { kUnknown, kTwo, kOne };
    bool ParseBsd(std::string_view rest, bool escaped, CheckEntry* entry);
    Spacing spacing_ = Spacing::kUnknown;
};

}  // namespace quillet::cli
