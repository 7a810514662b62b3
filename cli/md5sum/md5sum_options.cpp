#include "cli/md5sum/md5sum_options.h"

#include <cstring>
#include <string_view>

namespace quillet::cli {
namespace {

enum class Flag {
    kBinary,
    kCheck,
    kTag,
    kText,
    kZero,
    kIgnoreMissing,
    kQuiet,
    kStatus,
    kStrict,
    kWarn,
    kHelp
};

struct LongOption {
    const char* name;
    Flag flag;
};

constexpr LongOption kLongOptions[] = {
    {"binary", Flag::kBinary}, {"check", Flag::kCheck},   {"tag", Flag::kTag},
    {"text", Flag::kText},     {"zero", Flag::kZero},     {"ignore-missing", Flag::kIgnoreMissing},
    {"quiet", Flag::kQuiet},   {"status", Flag::kStatus}, {"strict", Flag::kStrict},
    {"warn", Flag::kWarn},     {"help", Flag::kHelp},
};

bool ShortFlag(char letter, Flag* flag) {
    switch (letter) {
        case 'b':
            *flag = Flag::kBinary;
            return true;
        case 'c':
            *flag = Flag::kCheck;
            return true;
        case 't':
            *flag = Flag::kText;
            return true;
        case 'z':
            *flag = Flag::kZero;
            return true;
        case 'w':
            *flag = Flag::kWarn;
            return true;
        case 'h':
            *flag = Flag::kHelp;
            return true;
        default:
            return false;
    }
}

// --quiet, --status and -w each override the others, whichever comes last.
void Apply(Flag flag, Md5sumOptions& options) {
    switch (flag) {
        case Flag::kBinary:
            options.binary = true;
            options.text = false;
            break;
        case Flag::kCheck:
            options.check = true;
            break;
        case Flag::kTag:
            options.tag = true;
            break;
        case Flag::kText:
            options.text = true;
            options.binary = false;
            break;
        case Flag::kZero:
            options.zero = true;
            break;
        case Flag::kIgnoreMissing:
            options.ignoreMissing = true;
            break;
        case Flag::kQuiet:
            options.quiet = true;
            options.status = options.warn = false;
            break;
        case Flag::kStatus:
            options.status = true;
            options.quiet = options.warn = false;
            break;
        case Flag::kStrict:
            options.strict = true;
            break;
        case Flag::kWarn:
            options.warn = true;
            options.quiet = options.status = false;
            break;
        case Flag::kHelp:
            options.help = true;
            break;
    }
}

// Long option `name` (without "--"), exact or an unambiguous prefix.
bool LongFlag(std::string_view name, Flag* flag, std::string* error) {
    const LongOption* match = nullptr;
    std::string candidates;
    size_t matches = 0;
    for (const LongOption& option : kLongOptions) {
        if (name == option.name) {
            *flag = option.flag;
            return true;
        }
        if (!name.empty() && std::string_view(option.name).starts_with(name)) {
            match = &option;
            ++matches;
            candidates += std::string(" '--") + option.name + "'";
        }
    }
    if (matches > 1) {
        *error = "option '--" + std::string(name) + "' is ambiguous; possibilities:" + candidates;
        return false;
    }
    if (match == nullptr) {
        *error = "unrecognized option '--" + std::string(name) + "'";
        return false;
    }
    *flag = match->flag;
    return true;
}

// The combinations coreutils refuses.
std::string Conflict(const Md5sumOptions& o) {
    if (o.check) {
        if (o.tag) return "the --tag option is meaningless when verifying checksums";
        if (o.binary || o.text) {
            return "the --binary and --text options are meaningless when verifying checksums";
        }
        return "";
    }
    if (o.ignoreMissing)
        return "the --ignore-missing option is meaningful only when verifying checksums";
    if (o.status) return "the --status option is meaningful only when verifying checksums";
    if (o.warn) return "the --warn option is meaningful only when verifying checksums";
    if (o.quiet) return "the --quiet option is meaningful only when verifying checksums";
    if (o.strict) return "the --strict option is meaningful only when verifying checksums";
    if (o.tag && o.text) return "--tag does not support --text mode";
    return "";
}

}  // namespace

const char kMd5sumUsage[] =
    "usage: quillet-cli md5sum [OPTION]... [FILE]...\n"
    "\n"
    "Prints or checks MD5 digests as coreutils md5sum does: a line \"DIGEST  NAME\"\n"
    "per FILE, or standard input when FILE is \"-\" or missing. Many files are\n"
    "hashed at once, on every processor core.\n"
    "\n"
    "  -b, --binary          mark names with \"*\" (the bytes are read the same)\n"
    "  -c, --check           read digests from the FILEs and check them\n"
    "      --tag             BSD-style lines: MD5 (NAME) = DIGEST\n"
    "  -t, --text            mark names with \" \" (the default)\n"
    "  -z, --zero            end each line with NUL, not newline; no name escaping\n"
    "\n"
    "When checking:\n"
    "      --ignore-missing  skip listed files that do not exist\n"
    "      --quiet           print nothing for files that check out\n"
    "      --status          print nothing; the exit status tells\n"
    "      --strict          fail on improperly formatted lines\n"
    "  -w, --warn            name each improperly formatted line\n"
    "\n"
    "  -h, --help            show this text\n"
    "\n"
    "Exit status: 0 when every file was read (and, with -c, every digest\n"
    "matched), 1 otherwise.\n";

Md5sumOptions ParseMd5sumOptions(int argc, char** argv) {
    Md5sumOptions options;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.files.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        Flag flag;
        if (argument.starts_with("--")) {
            if (!LongFlag(argument.substr(2), &flag, &options.error)) return options;
            Apply(flag, options);
            continue;
        }
        for (char letter : argument.substr(1)) {
            if (!ShortFlag(letter, &flag)) {
                options.error = std::string("invalid option -- '") + letter + "'";
                return options;
            }
            Apply(flag, options);
        }
    }
    if (!options.help) options.error = Conflict(options);
    return options;
}

}  // namespace quillet::cli
