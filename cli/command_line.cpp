#include "cli/command_line.h"

#include <cstring>

namespace quillet::cli {
namespace {

struct CommandName {
    const char* name;
    Command command;
};

constexpr CommandName kCommands[] = {
    {"base64-encode", Command::kBase64Encode},
    {"base64-decode", Command::kBase64Decode},
    {"qp-encode", Command::kQpEncode},
    {"qp-decode", Command::kQpDecode},
    {"md5", Command::kMd5},
};

bool IsHelp(const char* argument) {
    return std::strcmp(argument, "-h") == 0 || std::strcmp(argument, "--help") == 0;
}

}  // namespace

const char kUsage[] =
    "usage: quillet-cli COMMAND [-o FILE] [INPUT]\n"
    "\n"
    "Converts INPUT (a file, or standard input when it is \"-\" or missing) and\n"
    "writes the result to standard output, or to FILE with -o. The bytes are\n"
    "those the Quillet window gives for the same input.\n"
    "\n"
    "commands:\n"
    "  base64-encode   Base64, 76-character lines joined by CR LF\n"
    "  base64-decode   Base64 to bytes; CR and LF are skipped, \"=\" ends the data\n"
    "  qp-encode       quoted-printable; CR and LF are escaped\n"
    "  qp-decode       quoted-printable to bytes\n"
    "  md5             MD5 digest as 32 lowercase hex digits, no line end\n"
    "  md5sum          md5sum's digest lines for many files, or -c to check them\n"
    "\n"
    "options:\n"
    "  -o, --output FILE   write the result to FILE, which appears only when the\n"
    "                      run succeeds\n"
    "  -h, --help          show this text\n"
    "\n"
    "Exit status: 0 on success, 1 when the input cannot be read or converted or\n"
    "the output cannot be written, 2 on a usage error.\n";

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        if (IsHelp(argv[i])) {
            line.help = true;
            return line;
        }
        if (std::strcmp(argv[i], "--") == 0) break;
    }
    if (argc < 2) {
        line.error = "no command given";
        return line;
    }
    for (const CommandName& entry : kCommands) {
        if (std::strcmp(argv[1], entry.name) == 0) line.command = entry.command;
    }
    if (line.command == Command::kNone) {
        line.error = "unknown command";
        return line;
    }
    bool optionsEnded = false;
    bool inputSeen = false;
    bool outputSeen = false;
    for (int i = 2; i < argc; ++i) {
        const char* argument = argv[i];
        if (!optionsEnded && std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
            continue;
        }
        bool isOption = !optionsEnded && argument[0] == '-' && argument[1] != '\0';
        if (isOption &&
            (std::strcmp(argument, "-o") == 0 || std::strcmp(argument, "--output") == 0)) {
            if (outputSeen) {
                line.error = "more than one output file";
                return line;
            }
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                line.error = "-o needs a file name";
                return line;
            }
            ++i;
            // "-o -" names standard output, like an input of "-" names standard input.
            line.output = std::strcmp(argv[i], "-") == 0 ? nullptr : argv[i];
            outputSeen = true;
            continue;
        }
        if (isOption) {
            line.error = "unknown option";
            return line;
        }
        if (inputSeen) {
            line.error = "more than one input";
            return line;
        }
        inputSeen = true;
        if (argument[0] == '\0') {
            line.error = "empty input file name";
            return line;
        }
        if (std::strcmp(argument, "-") != 0) line.input = argument;
    }
    return line;
}

}  // namespace quillet::cli
