// quillet-cli: the window's five conversions for files of any size, streamed
// through a small buffer.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "cli/command_line.h"
#include "cli/fault_message.h"
#include "cli/input_source.h"
#include "cli/md5sum/md5sum.h"
#include "cli/stream_coders.h"
#include "cli/stream_pump.h"
#include "codec/common/kernel_cap.h"
#include "codec/kernel_summary.h"
#include "front/messages.h"
#include "platform/safe_file_writer.h"
#include "platform/standard_streams.h"
#include "platform/system_error.h"
#include "quillet_version.h"

namespace quillet::cli {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// How messages name standard input and output.
constexpr char kStandardStreamName[] = "-";

void Complain(const std::string& text) {
    platform::WriteToStandardError(text + "\n");
}

// The window's message with a file name, then the reason, when there is one,
// so that a person at a terminal knows what to fix.
void ComplainWithReason(const char* format, const char* name, const std::string& reason) {
    std::string text = format;
    const size_t slot = text.find("%s");
    if (slot != std::string::npos) text.replace(slot, 2, name);
    if (!reason.empty()) text += " (" + reason + ")";
    Complain(text);
}

void ComplainAbout(const char* format, const char* name, int error) {
    ComplainWithReason(format, name, error != 0 ? platform::SystemErrorText(error) : "");
}

void ComplainAboutInput(const char* name, const InputSource& input) {
    if (input.shrank()) {
        ComplainWithReason(kMsgCannotReadFile, name, "the file shrank while it was read");
    } else {
        ComplainAbout(kMsgCannotReadFile, name, input.error());
    }
}

void ComplainAboutOutput(const char* name, const platform::SafeFileWriter& output) {
    std::string reason =
        output.error() != 0 ? platform::SystemErrorText(output.error()) : std::string();
    // The old content stays until the new one is whole, so the disk must hold
    // both for a moment; the user can free space, or remove the old file.
    if (output.neededRoomForBoth()) {
        reason += "; the old and the new content must both fit until the new one replaces it";
    }
    ComplainWithReason(kMsgWriteFailed, name, reason);
}

// Decoders name where their input went wrong.
template <class Coder>
concept LocatesFaults = requires(const Coder& coder) {
    coder.Fault();
};

template <class Coder>
void ComplainAboutRejection(const Coder& coder, InputSource& input) {
    if constexpr (LocatesFaults<Coder>) {
        const DecodeFault& fault = coder.Fault();
        TextPosition position;
        const bool placed = input.Locate(fault.offset, &position);
        Complain(DescribeFault(Coder::kMalformedMessage, fault, placed ? &position : nullptr));
    } else {
        // Only the heap running out fails an encoder or the digest.
        Complain(kMsgTooLarge);
    }
}

template <class Coder>
int Convert(const CommandLine& line) {
    const char* inputName = line.input != nullptr ? line.input : kStandardStreamName;
    const char* outputName = line.output != nullptr ? line.output : kStandardStreamName;
    InputSource input;
    if (!input.Open(line.input)) {
        ComplainAbout(kMsgCannotReadFile, inputName, input.error());
        return kExitFailure;
    }
    // Should the output be the input itself, under whatever name, the writer
    // holds the result back until the input has been read.
    const platform::FileIdentity inputIdentity = input.identity();
    platform::SafeFileWriter output;
    if (!(line.output != nullptr ? output.Open(line.output, &inputIdentity)
                                 : output.OpenStandardOutput(&inputIdentity))) {
        ComplainAboutOutput(outputName, output);
        return kExitFailure;
    }
    if constexpr (LocatesFaults<Coder>) input.KeepTrackOfLines();
    Coder coder;
    PumpResult result = StreamPump(input, output, coder);
    switch (result) {
        case PumpResult::kReadFailed:
            ComplainAboutInput(inputName, input);
            return kExitFailure;
        case PumpResult::kWriteFailed:
            ComplainAboutOutput(outputName, output);
            return kExitFailure;
        case PumpResult::kRejected:
            ComplainAboutRejection(coder, input);
            return kExitFailure;
        case PumpResult::kDone:
            break;
    }
    if (!output.Commit()) {
        ComplainAboutOutput(outputName, output);
        return kExitFailure;
    }
    return 0;
}

// A mistyped cap would otherwise go unnoticed, the run merely faster than meant.
void WarnAboutUnknownKernelCap() {
    const KernelCap& cap = KernelCapFromEnvironment();
    if (!cap.unknown) return;
    Complain(std::string("quillet-cli: ") + kKernelCapVariable + "=\"" + cap.value +
             "\" is not portable, sse or avx2; using the widest kernels");
}

int Run(int argc, char** argv) {
    // Before anything is opened, so that nothing takes a closed one's number.
    platform::ReserveClosedStandardStreams();
    platform::UseBinaryStandardStreams();
    WarnAboutUnknownKernelCap();
    // md5sum has options of its own, --help among them.
    if (argc >= 2 && std::strcmp(argv[1], "md5sum") == 0) return RunMd5sum(argc, argv);
    CommandLine line = ParseCommandLine(argc, argv);
    if (line.help) {
        if (platform::StandardStreamWasClosed(STDOUT_FILENO)) return kExitFailure;
        std::fputs(kUsage, stdout);
        return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    }
    if (line.version) {
        if (platform::StandardStreamWasClosed(STDOUT_FILENO)) return kExitFailure;
        std::fputs("quillet-cli " QUILLET_VERSION "\n", stdout);
        std::fputs((ChosenKernelSummary() + "\n").c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : kExitFailure;
    }
    if (line.error != nullptr) {
        std::string text = std::string("quillet-cli: ") + line.error;
        if (line.errorArgument != nullptr) text += std::string(": ") + line.errorArgument;
        Complain(text + "\nTry 'quillet-cli --help' for more information.");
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
