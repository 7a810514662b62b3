// quillet-cli: the window's five conversions for files of any size, streamed
// through a small buffer.
#include <cstdio>
#include <cstring>

#include "cli/command_line.h"
#include "cli/input_source.h"
#include "cli/md5sum.h"
#include "cli/output_file.h"
#include "cli/stream_coders.h"
#include "cli/stream_pump.h"
#include "front/messages.h"

namespace quillet::cli {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// How messages name standard input and output.
constexpr char kStandardStreamName[] = "-";

void Complain(const char* text) {
    std::fprintf(stderr, "%s\n", text);
}

// The program's messages with "%s" take a file name.
void ComplainAbout(const char* format, const char* name) {
    std::fprintf(stderr, format, name);
    std::fputc('\n', stderr);
}

template <class Coder>
int Convert(const CommandLine& line) {
    const char* inputName = line.input != nullptr ? line.input : kStandardStreamName;
    const char* outputName = line.output != nullptr ? line.output : kStandardStreamName;
    InputSource input;
    if (!input.Open(line.input)) {
        ComplainAbout(kMsgCannotReadFile, inputName);
        return kExitFailure;
    }
    OutputFile output;
    if (!output.Open(line.output)) {
        ComplainAbout(kMsgWriteFailed, outputName);
        return kExitFailure;
    }
    Coder coder;
    PumpResult result = StreamPump(input, output, coder);
    switch (result) {
        case PumpResult::kReadFailed:
            ComplainAbout(kMsgCannotReadFile, inputName);
            return kExitFailure;
        case PumpResult::kWriteFailed:
            ComplainAbout(kMsgWriteFailed, outputName);
            return kExitFailure;
        case PumpResult::kRejected:
            Complain(Coder::kMalformedMessage != nullptr ? Coder::kMalformedMessage : kMsgTooLarge);
            return kExitFailure;
        case PumpResult::kDone:
            break;
    }
    if (!output.Commit()) {
        ComplainAbout(kMsgWriteFailed, outputName);
        return kExitFailure;
    }
    return 0;
}

int Run(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "md5sum") == 0) return RunMd5sum(argc, argv);
    CommandLine line = ParseCommandLine(argc, argv);
    if (line.help) {
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    }
    if (line.error != nullptr) {
        std::fprintf(stderr, "quillet-cli: %s\n%s", line.error, kUsage);
        return kExitUsage;
    }
    switch (line.command) {
        case Command::kBase64Encode:
            return Convert<Base64EncodeCoder>(line);
        case Command::kBase64Decode:
            return Convert<Base64DecodeCoder>(line);
        case Command::kQpEncode:
            return Convert<QpEncodeCoder>(line);
        case Command::kQpDecode:
            return Convert<QpDecodeCoder>(line);
        case Command::kMd5:
            return Convert<Md5Coder>(line);
        case Command::kNone:
            break;
    }
    return kExitUsage;
}

}  // namespace
}  // namespace quillet::cli

int main(int argc, char** argv) {
    return quillet::cli::Run(argc, argv);
}
