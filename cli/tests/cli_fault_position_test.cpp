// A decoder's failure message names the byte at fault by its offset, line and
// column, the same whether the input is a file (read again to count lines) or
// a pipe (whose lines are counted as it streams by), at the edges of the
// program's 128 KiB pieces and far into a large input.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "cli/tests/cli_runner.h"
#include "front/messages.h"
#include "testing/temp_dir.h"

namespace quillet::testing {
namespace {

constexpr size_t kPiece = size_t{128} << 10;

// `line` repeated, cut at `size` bytes.
std::string Lines(const std::string& line, size_t size) {
    std::string text;
    text.reserve(size + line.size());
    while (text.size() < size) text += line;
    text.resize(size);
    return text;
}

// Lines of 128 bytes: 126 characters and CR LF, so that each piece of the
// input starts a line.
std::string Lines128(char c, size_t size) {
    return Lines(std::string(126, c) + "\r\n", size);
}

std::string Put(std::string text, size_t at, const std::string& bytes) {
    return text.replace(at, bytes.size(), bytes);
}

class CliFaultPositionTest : public ::testing::Test {
protected:
    // Runs the command on `input` as a named file and as a pipe; both must
    // fail with `message`.
    void ExpectFailure(const char* command, const std::string& input, const std::string& message) {
        const std::string path = work_.Write("input", input);
        CliRun fromFile = RunCli({command, path, "-o", work_.File("out")}, "", scratch_.path());
        EXPECT_EQ(fromFile.exitCode, 1);
        EXPECT_EQ(fromFile.err, message + "\n") << "from a file";
        CliRun fromPipe = RunCliOnPipe({command}, input, scratch_.path());
        EXPECT_EQ(fromPipe.exitCode, 1);
        EXPECT_EQ(fromPipe.err, message + "\n") << "from a pipe";
    }

    TempDir work_;
    TempDir scratch_;
};

TEST_F(CliFaultPositionTest, Base64AtPieceEdges) {
    const std::string b64 = kMsgBadBase64;
    const std::string text = Lines128('Q', 4 * kPiece);
    // The last byte of the first piece, here the LF that ends its last line.
    ExpectFailure("base64-decode", Put(text, kPiece - 1, "-"),
                  b64 + " (byte 131,072, line 1,024, column 128: 0x2D '-')");
    ExpectFailure("base64-decode", Put(text, kPiece, " "),
                  b64 + " (byte 131,073, line 1,025, column 1: 0x20 ' ')");
    ExpectFailure("base64-decode", Put(text, 3 * kPiece + 5, std::string(1, '\0')),
                  b64 + " (byte 393,222, line 3,073, column 6: 0x00)");
    ExpectFailure("base64-decode", Put(text, 4 * kPiece - 1, "\xE4"),
                  b64 + " (byte 524,288, line 4,096, column 128: 0xE4)");
    ExpectFailure("base64-decode", "\xE4", b64 + " (byte 1, line 1, column 1: 0xE4)");
}

// The stray "-" of a 42 MB file of 76-character lines.
TEST_F(CliFaultPositionTest, Base64FarIntoALargeInput) {
    const size_t lines = 551882;
    std::string text = Lines(std::string(76, 'Q') + "\r\n", lines * 78);
    text[(lines - 1) * 78 + 4] = '-';
    ExpectFailure(
        "base64-decode", text,
        std::string(kMsgBadBase64) + " (byte 43,046,723, line 551,882, column 5: 0x2D '-')");
}

// The "=" of a sequence cut by the end of a piece lies in the piece before the
// one whose bytes make it malformed.
TEST_F(CliFaultPositionTest, QuotedPrintableAtPieceEdgesAndEnd) {
    const std::string qp = kMsgBadQuotedPrintable;
    const std::string text = Lines128('q', 4 * kPiece);
    ExpectFailure("qp-decode", Put(text, kPiece - 1, "= "),
                  qp + " (byte 131,072, line 1,024, column 128: 0x3D '=' 0x20 ' ')");
    ExpectFailure("qp-decode", Put(text, kPiece - 2, "=\rx"),
                  qp + " (byte 131,071, line 1,024, column 127: 0x3D '=' 0x0D 0x78 'x')");
    ExpectFailure("qp-decode", Put(text, kPiece, "=\n"),
                  qp + " (byte 131,073, line 1,025, column 1: 0x3D '=' 0x0A)");
    ExpectFailure("qp-decode", Put(text, 3 * kPiece + 1000, "=\xE4"),
                  qp + " (byte 394,217, line 3,080, column 105: 0x3D '=' 0xE4)");
    ExpectFailure(
        "qp-decode", Put(text.substr(0, kPiece + 1), kPiece - 1, "=4"),
        qp + " (byte 131,072, line 1,024, column 128: 0x3D '=' 0x34 '4' at the end of the input)");
    ExpectFailure("qp-decode", text.substr(0, 2 * kPiece) + "=",
                  qp + " (byte 262,145, line 2,049, column 1: 0x3D '=' at the end of the input)");
    // Twenty megabytes in, past several of the windows a file is mapped in.
    ExpectFailure("qp-decode", Put(Lines128('q', 160 * kPiece), 20000000, "=\r="),
                  qp + " (byte 20,000,001, line 156,251, column 1: 0x3D '=' 0x0D 0x3D '=')");
}

// Standard input that was partly read before the program started: positions
// count from where the program's input begins.
TEST_F(CliFaultPositionTest, StandardInputReadFromAlready) {
    const std::string input = work_.Write("input", "xxxxQUJD\nQU-J");
    const std::string command = "{ dd bs=1 count=4 of=/dev/null 2>/dev/null; " +
                                std::string(QUILLET_CLI_PATH) + " base64-decode >/dev/null 2>" +
                                scratch_.File("err") + "; } <" + input;
    EXPECT_NE(std::system(command.c_str()), 0);
    std::string err;
    ASSERT_TRUE(TempDir::Read(scratch_.File("err"), &err));
    EXPECT_EQ(err, std::string(kMsgBadBase64) + " (byte 8, line 2, column 3: 0x2D '-')\n");
}

}  // namespace
}  // namespace quillet::testing
