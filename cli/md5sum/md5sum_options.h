#pragma once

#include <string>
#include <vector>

namespace quillet::cli {

// What `quillet-cli md5sum` is asked to do; the options are coreutils md5sum's.
struct Md5sumOptions {
    // -c: the files are checksum lists to verify.
    bool check = false;
    // -b and -t: whether names are marked with "*", or " ". --tag chooses
    // binary too, and a later -t then asks for what --tag cannot write.
    enum class Mode { kUnset, kBinary, kText };
    Mode mode = Mode::kUnset;
    bool tag = false;   // --tag: "MD5 (name) = digest"
    bool zero = false;  // -z: lines end with NUL, names unescaped
    // Verification only.
    bool ignoreMissing = false;
    bool quiet = false;   // no "OK" lines
    bool status = false;  // no output at all; the exit code tells
    bool strict = false;  // a malformed line fails the run
    bool warn = false;    // -w: name each malformed line
    bool help = false;
    bool version = false;
    // Files in argument order; empty means standard input.
    std::vector<std::string> files;
    // What was wrong with the arguments, or empty.
    std::string error;
};

// argv[0] is the program and argv[1] the word "md5sum". Options and files may
// come in any order (unless POSIXLY_CORRECT is set: then the first file ends
// the options), "--" ends the options, short options may be joined ("-cw")
// and long ones shortened to any unambiguous prefix. --help and --version end
// the parsing where they stand.
Md5sumOptions ParseMd5sumOptions(int argc, char** argv);

extern const char kMd5sumUsage[];

}  // namespace quillet::cli
