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
    // Why the arguments make no sense, or null when they do, and the argument
    // at fault, when there is one.
    const char* error = nullptr;
    const char* errorArgument = nullptr;
};

// quillet-cli COMMAND [-o FILE] [INPUT]; options may also follow the input.
// The argument after -o is always the file name, "--" ends the options, and
// -h or --help in the place of an option asks for the usage, --version for the
// program's name and version.
CommandLine ParseCommandLine(int argc, char** argv);

// The usage text, ending with a newline.
extern const char kUsage[];

}  // namespace quillet::cli
