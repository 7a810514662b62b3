#pragma once

namespace quillet::cli {

enum class Command { kNone, kBase64Encode, kBase64Decode, kQpEncode, kQpDecode, kMd5 };

// What the arguments ask for. `input` null means standard input, as does "-";
// `output` null means standard output.
struct CommandLine {
    Command command = Command::kNone;
    const char* input = nullptr;
    const char* output = nullptr;
    bool help = false;
    bool version = false;
    // Why the arguments make no sense, or null when they do.
    const char* error = nullptr;
};

// quillet-cli COMMAND [-o FILE] [INPUT]; options may also follow the input,
// "--" ends them, and -h or --help anywhere asks for the usage, --version for
// the program's name and version.
CommandLine ParseCommandLine(int argc, char** argv);

// The usage text, ending with a newline.
extern const char kUsage[];

}  // namespace quillet::cli
