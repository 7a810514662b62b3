#pragma once

#include <string>

namespace quillet::driver {

// Counts and prints the outcome of each check, one line each.
class Checks {
public:
    void Expect(bool ok, const std::string& what);
    // Compares bytes; a failure shows both, non-ASCII bytes escaped.
    void ExpectText(const std::string& actual, const std::string& expected,
                    const std::string& what);
    // Prints the closing count line; true when nothing failed.
    bool Summarize() const;

    int passed = 0;
    int failed = 0;
};

// Bytes shown in ASCII: printable characters as they are, others as \xNN.
std::string Printable(const std::string& bytes);

}  // namespace quillet::driver
