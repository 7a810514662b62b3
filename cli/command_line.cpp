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

bool IsVersion(const char* argument) {
    return std::strcmp(argument, "--version") == 0;
}

Command CommandNamed(const char* name) {
    for (const CommandName& entry : kCommands) {
        if (std::strcmp(name, entry.name) == 0) return entry.command;
    }
    return Command::kNone;
}

CommandLine& Refuse(CommandLine& line, const char* error, const char* argument = nullptr) {
    line.error = error;
    line.errorArgument = argument;
    return line;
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
    "  -o, --output FILE   write the result to FILE, which changes only when the\n"
    "                      run succeeds\n"
    "  -h, --help          show this text\n"
    "      --version       show the program's version\n"
    "  --                  end of options: a later \"-o\" is an input file name\n"
    "\n"
    "Exit status: 0 on success, 1 when the input cannot be read or converted or\n"
    "the output cannot be written, 2 on a usage error.\n";

CommandLine ParseCommandLine(int argc, char** argv) {
    CommandLine line;
    if (argc < 2) return Refuse(line, "no command given");
    if (IsHelp(argv[1])) {
        line.help = true;
        return line;
    }
    if (IsVersion(argv[1])) {
        line.version = true;
        return line;
    }
    line.command = CommandNamed(argv[1]);
    if (line.command == Command::kNone) return Refuse(line, "unknown command", argv[1]);

    bool optionsEnded = false;
    bool inputSeen = false;
    bool outputSeen = false;
    for (int i = 2; i < argc; ++i) {
        const char* argument = argv[i];
        const bool isOption = !optionsEnded && argument[0] == '-' && argument[1] != '\0';
        if (!isOption) {
            if (inputSeen) return Refuse(line, "more than one input", argument);
            if (argument[0] == '\0') return Refuse(line, "empty input file name");
            inputSeen = true;
            if (std::strcmp(argument, "-") != 0) line.input = argument;
        } else if (std::strcmp(argument, "--") == 0) {
            optionsEnded = true;
        } else if (IsHelp(argument)) {
            line.help = true;
            return line;
        } else if (IsVersion(argument)) {
            line.version = true;
            return line;
        } else if (std::strcmp(argument, "-o") == 0 || std::strcmp(argument, "--output") == 0) {
            if (outputSeen) return Refuse(line, "more than one output file");
            if (i + 1 >= argc) return Refuse(line, "missing file name after", argument);
            // Whatever follows is the name, even when it looks like an option.
            const char* name = argv[++i];
            if (name[0] == '\0') return Refuse(line, "empty output file name");
            // "-o -" names standard output, like an input of "-" names standard input.
            line.output = std::strcmp(name, "-") == 0 ? nullptr : name;
            outputSeen = true;
        } else {
            return Refuse(line, "unknown option", argument);
        }
    }
    return line;
}

}  // namespace quillet::cli
