#include "cli/md5sum/md5sum_options.h"

#include <cstdlib>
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
    kHelp,
    kVersion
};

struct LongOption {
    const char* name;
    Flag flag;
};

// In coreutils' order, which its messages about ambiguous prefixes list.
constexpr LongOption kLongOptions[] = {
    {"check", Flag::kCheck},   {"ignore-missing", Flag::kIgnoreMissing},
    {"quiet", Flag::kQuiet},   {"status", Flag::kStatus},
    {"warn", Flag::kWarn},     {"strict", Flag::kStrict},
    {"tag", Flag::kTag},       {"zero", Flag::kZero},
    {"binary", Flag::kBinary}, {"text", Flag::kText},
    {"help", Flag::kHelp},     {"version", Flag::kVersion},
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
            options.mode = Md5sumOptions::Mode::kBinary;
            break;
        case Flag::kCheck:
            options.check = true;
            break;
        case Flag::kTag:
            options.tag = true;
            options.mode = Md5sumOptions::Mode::kBinary;
            break;
        case Flag::kText:
            options.mode = Md5sumOptions::Mode::kText;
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
        case Flag::kVersion:
            options.version = true;
            break;
    }
}

// Long option `argument` (without "--"): a name, exact or an unambiguous
// prefix, which takes no "=value".
bool LongFlag(std::string_view argument, Flag* flag, std::string* error) {
    const size_t equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    const LongOption* match = nullptr;
    std::string candidates;
    size_t matches = 0;
    for (const LongOption& option : kLongOptions) {
        if (name == option.name) {
            match = &option;
            matches = 1;
            break;
        }
        if (std::string_view(option.name).starts_with(name)) {
            match = &option;
            ++matches;
            candidates += std::string(" '--") + option.name + "'";
        }
    }
    if (matches > 1) {
        *error =
            "option '--" + std::string(argument) + "' is ambiguous; possibilities:" + candidates;
        return false;
    }
    if (match == nullptr) {
        *error = "unrecognized option '--" + std::string(argument) + "'";
        return false;
    }
    if (equals != std::string_view::npos) {
        *error = std::string("option '--") + match->name + "' doesn't allow an argument";
        return false;
    }
    *flag = match->flag;
    return true;
}

// The combinations coreutils refuses, in the order it tells of them.
std::string Conflict(const Md5sumOptions& o) {
    if (o.tag && o.mode == Md5sumOptions::Mode::kText) return "--tag does not support --text mode";
    if (o.check) {
        if (o.zero) return "the --zero option is not supported when verifying checksums";
        if (o.tag) return "the --tag option is meaningless when verifying checksums";
        if (o.mode != Md5sumOptions::Mode::kUnset) {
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
    "      --version         show the program's version\n"
    "\n"
    "Exit status: 0 when every file was read (and, with -c, every digest\n"
    "matched), 1 otherwise.\n";

Md5sumOptions ParseMd5sumOptions(int argc, char** argv) {
    Md5sumOptions options;
    const bool inOrder = std::getenv("POSIXLY_CORRECT") != nullptr;
    bool optionsEnded = false;
    auto ends = [&options] { return options.help || options.version; };
    for (int i = 2; i < argc && !ends(); ++i) {
        const std::string_view argument = argv[i];
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            options.files.emplace_back(argument);
            optionsEnded = optionsEnded || inOrder;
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
        for (size_t j = 1; j < argument.size() && !ends(); ++j) {
            if (!ShortFlag(argument[j], &flag)) {
                options.error = std::string("invalid option -- '") + argument[j] + "'";
                return options;
            }
            Apply(flag, options);
        }
    }
    if (!ends()) options.error = Conflict(options);
    return options;
}

}  // namespace quillet::cli
