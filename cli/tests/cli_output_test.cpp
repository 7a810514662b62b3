// Every command, on inputs that cross the CLI's piece boundaries in every way
// that matters to a resumable coder, must give exactly what the window's
// one-shot wrappers give for the whole input, or fail where they fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "cli/input_source.h"
#include "cli/tests/cli_runner.h"
#include "codec/base64.h"
#include "codec/md5.h"
#include "codec/quoted_printable.h"
#include "front/messages.h"
#include "testing/temp_dir.h"

namespace quillet::testing {
namespace {

using Bytes = std::string;
using AllocatingCodec = ByteBuffer* (*)(const unsigned char*, int32_t, int32_t*);

constexpr size_t kPiece = cli::kPieceSize;

std::optional<Bytes> OneShot(AllocatingCodec codec, const Bytes& input) {
    int32_t length = 0;
    OwnedByteBuffer block(codec(reinterpret_cast<const unsigned char*>(input.data()),
                                static_cast<int32_t>(input.size()), &length));
    if (!block) return std::nullopt;
    return Bytes(reinterpret_cast<const char*>(block.get()), static_cast<size_t>(length));
}

std::optional<Bytes> OneShotMd5(const Bytes& input) {
    Md5Digest digest;
    TextString text = digest.Compute(reinterpret_cast<const unsigned char*>(input.data()),
                                     static_cast<uint32_t>(input.size()));
    return Bytes(text.chars, static_cast<size_t>(text.length));
}

struct CommandCase {
    const char* name;
    // The window's result, or nullopt when the window refuses the input.
    std::optional<Bytes> (*expected)(const Bytes&);
    const char* rejectionMessage;
};

const CommandCase kCommands[] = {
    {"base64-encode", [](const Bytes& in) { return OneShot(Base64EncodeAlloc, in); }, nullptr},
    {"base64-decode", [](const Bytes& in) { return OneShot(Base64DecodeAlloc, in); },
     kMsgBadBase64},
    {"qp-encode", [](const Bytes& in) { return OneShot(QpEncodeAlloc, in); }, nullptr},
    {"qp-decode", [](const Bytes& in) { return OneShot(QpDecodeAlloc, in); },
     kMsgBadQuotedPrintable},
    {"md5", OneShotMd5, nullptr},
};

Bytes RandomBytes(size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size, '\0');
    for (char& byte : bytes) byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

// Mail-like text: dots at line starts, "=" signs, and spaces and tabs that land
// on both sides of the encoder's column 64.
Bytes Text(size_t size) {
    static const char* const kLines[] = {
        ".leading dot and a = sign\r\n",
        "a line long enough to reach the column where spaces get escaped   \t  \t end\r\n",
        "bare LF\n",
        "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87 trailing space \r\n",
        "\r\n",
    };
    Bytes text;
    for (size_t i = 0; text.size() < size; ++i) text += kLines[i % 5];
    text.resize(size);
    return text;
}

Bytes AllByteValues() {
    Bytes bytes;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
    }
    return bytes;
}

std::string Encoded(AllocatingCodec codec, const Bytes& input) {
    return OneShot(codec, input).value_or("");
}

// `token` placed so that it starts `back` bytes before the end of the first
// piece: the coder sees it split across two reads.
Bytes Straddling(const Bytes& token, size_t back, char filler) {
    return Bytes(kPiece - back, filler) + token + "tail";
}

struct InputCase {
    std::string label;
    Bytes bytes;
};

std::vector<InputCase> Inputs() {
    std::vector<InputCase> inputs = {
        {"empty", ""},
        {"one byte", "A"},
        {"two bytes", "AB"},
        {"three bytes", "ABC"},
        {"one Base64 line", RandomBytes(57, 1)},
        {"one Base64 line and a byte", RandomBytes(58, 2)},
        {"every byte value", AllByteValues()},
        {"text", Text(5000)},
        {"random, a piece less one", RandomBytes(kPiece - 1, 3)},
        {"random, one piece", RandomBytes(kPiece, 4)},
        {"random, a piece and one", RandomBytes(kPiece + 1, 5)},
        {"random, several pieces", RandomBytes(3 * kPiece + 7, 6)},
        {"text, several pieces", Text(3 * kPiece + 100)},
        {"Base64 of several pieces", Encoded(Base64EncodeAlloc, RandomBytes(2 * kPiece + 2, 7))},
        {"QP of random bytes", Encoded(QpEncodeAlloc, RandomBytes(kPiece + 11, 8))},
        {"QP of text", Encoded(QpEncodeAlloc, Text(kPiece + 13))},
        {"Base64 ended by = with junk after", "QUJD\r\nRA==\x80 junk"},
        {"Base64 with a space", "QQ =="},
        {"Base64 with = then junk in a later piece",
         Encoded(Base64EncodeAlloc, RandomBytes(kPiece, 9)) + "=" + Bytes(kPiece, '\x80')},
        {"QP escapes of every kind", "=41=3d=4Z=AG=GHa=\r\nb line1\r\nline2 \xE4"},
        {"QP ending in = and a digit", "abc=4"},
        {"QP ending in =", "abc="},
        {"QP ending in = CR", "abc=\r"},
        {"QP with = and a space", "= 4"},
    };
    // Every way an item that spans bytes can be cut by a piece boundary.
    const char* const tokens[] = {"=41", "=3d", "=4Z", "=\r\n", "\r\n", "QUJD"};
    for (const char* token : tokens) {
        for (size_t back = 1; back <= 3; ++back) {
            inputs.push_back({Bytes("\"") + token + "\" across a boundary, " + std::to_string(back),
                              Straddling(token, back, 'Q')});
        }
    }
    inputs.push_back({"QP input ending in = at a boundary", Bytes(kPiece - 1, 'x') + "="});
    inputs.push_back({"QP input ending in =4 at a boundary", Bytes(kPiece - 1, 'x') + "=4"});
    inputs.push_back({"Base64 = at a boundary", Bytes(kPiece - 1, 'Q') + "=junk junk"});
    // 64 letters then a space: the encoder's column must carry across pieces.
    inputs.push_back({"QP space at column 64 across a boundary",
                      Bytes(kPiece - 73 * 2 - 1, 'a') + Bytes(64, 'b') + " \t" + Text(300)});
    return inputs;
}

// A decoder's message is the window's, with where the input went wrong after
// it (checked exactly elsewhere); every other message is the window's alone.
void ExpectMessage(const std::string& err, const std::string& expected) {
    if (expected.empty() || expected == std::string(kMsgTooLarge) + "\n") {
        EXPECT_EQ(err, expected);
        return;
    }
    const std::string start = expected.substr(0, expected.size() - 1) + " (byte ";
    EXPECT_EQ(err.substr(0, start.size()), start);
    EXPECT_TRUE(err.ends_with(")\n")) << err;
}

class CliOutputTest : public ::testing::Test {
protected:
    TempDir work_;
    TempDir scratch_;
};

TEST_F(CliOutputTest, EveryCommandMatchesTheWindowFromFileStandardInputAndPipe) {
    for (const InputCase& input : Inputs()) {
        const std::string inputPath = work_.Write("input", input.bytes);
        for (const CommandCase& command : kCommands) {
            SCOPED_TRACE(std::string(command.name) + " on " + input.label);
            const std::optional<Bytes> expected = command.expected(input.bytes);
            const std::string expectedError =
                expected ? ""
                         : std::string(command.rejectionMessage ? command.rejectionMessage
                                                                : kMsgTooLarge) +
                               "\n";

            // A named input, the result on standard output.
            CliRun toStdout = RunCli({command.name, inputPath}, "", scratch_.path());
            EXPECT_EQ(toStdout.exitCode, expected ? 0 : 1);
            ExpectMessage(toStdout.err, expectedError);
            if (expected) {
                EXPECT_TRUE(toStdout.out == *expected) << "standard output differs";
            }

            // Standard input, the result in a file.
            const std::string outputPath = work_.File("output");
            CliRun toFile =
                RunCli({command.name, "-", "-o", outputPath}, inputPath, scratch_.path());
            EXPECT_EQ(toFile.exitCode, expected ? 0 : 1);
            ExpectMessage(toFile.err, expectedError);
            EXPECT_EQ(toFile.out, "");
            Bytes written;
            EXPECT_EQ(TempDir::Read(outputPath, &written), expected.has_value());
            if (expected) {
                EXPECT_TRUE(written == *expected) << "output file differs";
            }
            unlink(outputPath.c_str());

            // Standard input a pipe, read a buffer at a time.
            CliRun fromPipe = RunCliOnPipe({command.name}, input.bytes, scratch_.path());
            EXPECT_EQ(fromPipe.exitCode, expected ? 0 : 1);
            ExpectMessage(fromPipe.err, expectedError);
            if (expected) {
                EXPECT_TRUE(fromPipe.out == *expected) << "output from a pipe differs";
            }
        }
    }
}

// Standard input that another program has already read from starts where that
// program stopped, at any offset, page-aligned or not, and is left at its end
// for the next program.
TEST_F(CliOutputTest, StandardInputIsTakenFromWhereItStandsToItsEnd) {
    const Bytes bytes = RandomBytes(3 * kPiece, 10);
    const std::string inputPath = work_.Write("input", bytes);
    for (size_t skip : {size_t{7}, size_t{5000}, size_t{8192}}) {
        SCOPED_TRACE(skip);
        const std::string command = "{ dd bs=" + std::to_string(skip) +
                                    " count=1 of=/dev/null 2>/dev/null; " + QUILLET_CLI_PATH +
                                    " base64-encode -o " + work_.File("out") + "; cat >" +
                                    work_.File("rest") + "; } <" + inputPath;
        ASSERT_EQ(std::system(command.c_str()), 0);
        Bytes written, rest;
        ASSERT_TRUE(TempDir::Read(work_.File("out"), &written));
        EXPECT_TRUE(written == OneShot(Base64EncodeAlloc, bytes.substr(skip)));
        ASSERT_TRUE(TempDir::Read(work_.File("rest"), &rest));
        EXPECT_EQ(rest.size(), 0u);
    }
}

}  // namespace
}  // namespace quillet::testing
