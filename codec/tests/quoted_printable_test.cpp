#include "codec/quoted_printable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::string;

Bytes Repeat(char c, size_t count) {
    return Bytes(count, c);
}
Bytes RepeatText(const Bytes& text, size_t count) {
    Bytes result;
    for (size_t i = 0; i < count; ++i) result += text;
    return result;
}
const Bytes kSoftBreak = "=\r\n";

// Heap copies of exactly the sizes the codec is promised, so that the
// sanitizers catch any access past them.
std::unique_ptr<unsigned char[]> ExactCopy(const Bytes& bytes) {
    auto copy = std::make_unique<unsigned char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

Bytes Encode(const Bytes& input, int32_t options) {
    const int32_t n = static_cast<int32_t>(input.size());
    const auto in = ExactCopy(input);
    const int32_t size = QpEncodedSize(n);
    auto out = std::make_unique<unsigned char[]>(size);
    int32_t length = -1;
    EXPECT_TRUE(QpEncode(in.get(), n, out.get(), &length, options));
    EXPECT_GE(length, 0);
    EXPECT_LE(length, size);
    return Bytes(reinterpret_cast<const char*>(out.get()), static_cast<size_t>(length));
}

std::optional<Bytes> Decode(const Bytes& input, int32_t options) {
    const int32_t n = static_cast<int32_t>(input.size());
    const auto in = ExactCopy(input);
    auto out = std::make_unique<unsigned char[]>(QpDecodedSize(n) + 1);
    int32_t length = -1;
    if (!QpDecode(in.get(), n, out.get(), &length, options)) {
        EXPECT_EQ(length, -1) << "out-length written on failure";
        return std::nullopt;
    }
    EXPECT_EQ(out[length], 0) << "no NUL after the output";
    return Bytes(reinterpret_cast<const char*>(out.get()), static_cast<size_t>(length));
}

// Length of the longest line before its CR LF, and whether every CR LF is the
// tail of a soft break (the encoder writes no other line ends).
struct LineShape {
    size_t longestLine = 0;
    bool onlySoftBreaks = true;
};

LineShape ShapeOf(const Bytes& encoded) {
    LineShape shape;
    size_t lineStart = 0;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c != '\r' && c != '\n') continue;
        const bool softBreak = c == '\r' && i > 0 && encoded[i - 1] == '=' &&
                               i + 1 < encoded.size() && encoded[i + 1] == '\n';
        if (!softBreak) {
            shape.onlySoftBreaks = false;
            continue;
        }
        shape.longestLine = std::max(shape.longestLine, i - lineStart);
        lineStart = i + 2;
        ++i;
    }
    shape.longestLine = std::max(shape.longestLine, encoded.size() - lineStart);
    return shape;
}

TEST(QpSizes, FollowTheFormula) {
    const std::pair<int32_t, int32_t> cases[] = {
        {0, 3},    {1, 6},     {2, 9},
        {24, 75},  {25, 81},   {48, 150},
        {49, 156}, {100, 315}, {687571518, 2147483646},
    };
    for (const auto& [n, size] : cases) EXPECT_EQ(QpEncodedSize(n), size) << "n = " << n;
    // Beyond this the size plus a NUL no longer fits in int32_t.
    EXPECT_EQ(QpEncodedSize(687571519), -1);
    EXPECT_EQ(QpEncodedSize(std::numeric_limits<int32_t>::max()), -1);
    EXPECT_EQ(QpEncodedSize(-1), -1);

    EXPECT_EQ(QpDecodedSize(0), 0);
    EXPECT_EQ(QpDecodedSize(12345), 12345);
    EXPECT_EQ(QpDecodedSize(-1), -1);
}

struct EncodeCase {
    const char* name;
    Bytes input;
    int32_t options;
    Bytes expected;
};

TEST(QpEncode, WritesTheExpectedBytes) {
    const Bytes letters72 = Repeat('x', 72);
    const Bytes letters73 = Repeat('x', 73);
    const EncodeCase cases[] = {
        {"empty", "", 0, ""},
        {"equals sign", "a=b", 0, "a=3Db"},
        {"CR LF escaped", "\r\n", 0, "=0D=0A"},
        {"control, DEL, high byte", Bytes("\x00\x7F\xE4", 3), 0, "=00=7F=E4"},
        {"visible ASCII literal", "!<>~", 0, "!<>~"},
        {"72 letters need no break", letters72, 0, letters72},
        {"73 letters end with a break", letters73, 0, letters73 + kSoftBreak},
        {"break after 73 letters, rest on the next line", letters73 + "yz", 0,
         letters73 + kSoftBreak + "yz"},
        {"25 escapes fill a line", Repeat('=', 25), 0, RepeatText("=3D", 25) + kSoftBreak},
        {"escape crossing 73 ends the line", Repeat('x', 71) + "=y", 0,
         Repeat('x', 71) + "=3D" + kSoftBreak + "y"},
        {"escape reaching exactly 73", Repeat('x', 70) + "\xE4y", 0,
         Repeat('x', 70) + "=E4" + kSoftBreak + "y"},
        {"space below 64 literal", Repeat('x', 63) + " ", 0, Repeat('x', 63) + " "},
        {"space at 64 escaped", Repeat('x', 64) + " ", 0, Repeat('x', 64) + "=20"},
        {"tab below 64 literal", Repeat('x', 63) + "\t", 0, Repeat('x', 63) + "\t"},
        {"tab at 64 escaped", Repeat('x', 64) + "\t", 0, Repeat('x', 64) + "=09"},
        {"space run crossing 64", Repeat('x', 62) + "    ", 0, Repeat('x', 62) + "  =20=20"},
        {"trailing space stays literal", "a ", 0, "a "},
        {"space literal again after a break", letters73 + " ", 0, letters73 + kSoftBreak + " "},
        {"leading dot without stuffing", ".a", 0, ".a"},
        {"leading dot stuffed", ".a", QP_DOT_STUFFING, "..a"},
        {"only the first dot of a line doubled", "..", QP_DOT_STUFFING, "..."},
        {"inner dot never stuffed", "a.", QP_DOT_STUFFING, "a."},
        {"dot after a soft break stuffed", letters73 + ".", QP_DOT_STUFFING,
         letters73 + kSoftBreak + ".."},
        // Bytes(".") first: GCC 12 warns falsely (-Wrestrict) on "literal" + a temporary string.
        {"doubled dot counts two", Bytes(".") + Repeat('x', 62) + " ", QP_DOT_STUFFING,
         Bytes("..") + Repeat('x', 62) + "=20"},
        {"doubled dot counts two toward the break", Bytes(".") + Repeat('x', 71), QP_DOT_STUFFING,
         Bytes("..") + Repeat('x', 71) + kSoftBreak},
        {"trailing break on empty input", "", QP_TRAILING_SOFT_BREAK, kSoftBreak},
        {"trailing break after a break", letters73, QP_TRAILING_SOFT_BREAK,
         letters73 + kSoftBreak + kSoftBreak},
        {"both options", ".", QP_DOT_STUFFING | QP_TRAILING_SOFT_BREAK, ".." + kSoftBreak},
        {"unknown option bits ignored", ".a", ~(QP_DOT_STUFFING | QP_TRAILING_SOFT_BREAK), ".a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Encode(c.input, c.options), c.expected) << c.name;
}

// A Chinese character is three escapes, nine characters: the line's break falls
// after whichever of them reaches 73, and text after a break starts afresh.
TEST(QpEncode, BreaksLinesInsideChineseCharacters) {
    const Bytes zhong = "\xE4\xB8\xAD";  // U+4E2D
    const Bytes z1 = "=E4";
    const Bytes z2 = "=B8";
    const Bytes z3 = "=AD";
    const Bytes wen = "\xE6\x96\x87";  // U+6587
    const EncodeCase cases[] = {
        {"first escape reaches 73 exactly", Repeat('x', 70) + zhong, 0,
         Repeat('x', 70) + z1 + kSoftBreak + z2 + z3},
        {"first escape crosses 73", Repeat('x', 71) + zhong, 0,
         Repeat('x', 71) + z1 + kSoftBreak + z2 + z3},
        {"first escape starts at 72", Repeat('x', 72) + zhong, 0,
         Repeat('x', 72) + z1 + kSoftBreak + z2 + z3},
        {"second escape reaches 73 exactly", Repeat('x', 67) + zhong, 0,
         Repeat('x', 67) + z1 + z2 + kSoftBreak + z3},
        {"second escape crosses 73", Repeat('x', 69) + zhong, 0,
         Repeat('x', 69) + z1 + z2 + kSoftBreak + z3},
        {"third escape reaches 73 exactly", Repeat('x', 64) + zhong, 0,
         Repeat('x', 64) + z1 + z2 + z3 + kSoftBreak},
        {"third escape crosses 73", Repeat('x', 65) + zhong + "y", 0,
         Repeat('x', 65) + z1 + z2 + z3 + kSoftBreak + "y"},
        {"character ends at 72, no break", Repeat('x', 63) + zhong, 0,
         Repeat('x', 63) + z1 + z2 + z3},
        {"after the character, a space at 63 literal", Repeat('x', 54) + zhong + " y", 0,
         Repeat('x', 54) + z1 + z2 + z3 + " y"},
        {"after the character, a space at 64 escaped", Repeat('x', 55) + zhong + " y", 0,
         Repeat('x', 55) + z1 + z2 + z3 + "=20y"},
        {"character starting at 64", Repeat('x', 64) + wen + zhong, 0,
         Repeat('x', 64) + "=E6=96=87" + kSoftBreak + z1 + z2 + z3},
        {"space escaped at 70 ends the line", Repeat('x', 61) + zhong + " y", 0,
         Repeat('x', 61) + z1 + z2 + z3 + "=20" + kSoftBreak + "y"},
        {"dot after a break inside a character", Repeat('x', 69) + zhong + ".", QP_DOT_STUFFING,
         Repeat('x', 69) + z1 + z2 + kSoftBreak + z3 + "."},
        {"dot after a break after a character", Repeat('x', 64) + zhong + ".", QP_DOT_STUFFING,
         Repeat('x', 64) + z1 + z2 + z3 + kSoftBreak + ".."},
        {"trailing break after a character's break", Repeat('x', 64) + zhong,
         QP_TRAILING_SOFT_BREAK, Repeat('x', 64) + z1 + z2 + z3 + kSoftBreak + kSoftBreak},
        {"25 escapes of Chinese fill a line", RepeatText(zhong, 9), 0,
         RepeatText(z1 + z2 + z3, 8) + z1 + kSoftBreak + z2 + z3},
    };
    for (const auto& c : cases) EXPECT_EQ(Encode(c.input, c.options), c.expected) << c.name;
}

struct DecodeCase {
    const char* name;
    Bytes input;
    int32_t options;
    std::optional<Bytes> expected;  // nullopt: the decoder fails
};

TEST(QpDecode, ReadsTheExpectedBytes) {
    const auto fails = std::nullopt;
    const DecodeCase cases[] = {
        {"empty", "", 0, ""},
        {"escape", "=41", 0, "A"},
        {"lowercase escape", "=3d", 0, "="},
        {"mixed case escape", "=aB", 0, "\xAB"},
        {"high byte escape", "=E4", 0, "\xE4"},
        {"NUL escape kept", "a=00b", 0, Bytes("a\0b", 3)},
        {"soft break removed", "a=\r\nb", 0, "ab"},
        {"hard line breaks dropped", "line1\r\nline2", 0, "line1line2"},
        {"bare CR and LF dropped", "a\rb\nc", 0, "abc"},
        {"escaped CR LF kept", "=0D=0A", 0, "\r\n"},
        {"one hex digit then a non-hex byte", "=4Z", 0, "\x04"},
        {"the byte after the digit is consumed", "=4Zq", 0, "\x04q"},
        {"hex digit then letter", "=AG", 0, "\x0A"},
        {"letter past F gives 0", "=GH", 0, Bytes(1, '\0')},
        {"lowercase letter past f gives 0", "=z=", 0, Bytes(1, '\0')},
        {"high bytes and controls literal", Bytes("\xE4\x00\t \x7F", 5), 0,
         Bytes("\xE4\x00\t \x7F", 5)},
        {"lone equals sign", "=", 0, fails},
        {"equals sign at the end", "a=", 0, fails},
        {"equals sign and CR at the end", "=\r", 0, fails},
        {"equals sign and CR without LF", "=\rx\n", 0, fails},
        {"equals sign and LF", "=\n", 0, fails},
        {"equals sign and space", "= 4", 0, fails},
        {"equals sign and tab", "=\t4", 0, fails},
        {"two equals signs", "==41", 0, fails},
        {"equals sign after an escape", "=41=", 0, fails},
        {"equals sign and punctuation", "=.41", 0, fails},
        {"equals sign and NUL",
         Bytes("=\0"
               "41",
               4),
         0, fails},
        {"equals sign and high byte",
         "=\xE4"
         "1",
         0, fails},
        {"truncated escape: digit", "=4", 0, fails},
        {"truncated escape: letter", "ab=A", 0, fails},
        {"truncated escape: other letter", "=z", 0, fails},
        {"leading dot kept without stuffing", ".a", 0, ".a"},
        {"leading dot dropped", ".a", QP_DOT_STUFFING, "a"},
        {"only one dot dropped", "..a", QP_DOT_STUFFING, ".a"},
        {"dot after a hard break dropped", "x\r\n.a", QP_DOT_STUFFING, "xa"},
        {"dot after a soft break dropped", "x=\r\n..y", QP_DOT_STUFFING, "x.y"},
        {"dot after each line end dropped", "\r.\n.a", QP_DOT_STUFFING, "a"},
        {"inner dot kept", "a.b", QP_DOT_STUFFING, "a.b"},
        {"dot after an escape kept", "=41.", QP_DOT_STUFFING, "A."},
        {"trailing-break bit has no effect", "a=\r\n", QP_TRAILING_SOFT_BREAK, "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.input, c.options), c.expected) << c.name;
}

TEST(QpDecode, NeverReadsPastItsInput) {
    // The byte after n would complete the escape; the decoder must not look.
    const unsigned char input[] = {'x', '=', '4', '1'};
    unsigned char out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    int32_t length = -1;
    EXPECT_FALSE(QpDecode(input, 3, out, &length, 0));
    EXPECT_EQ(length, -1);
    EXPECT_EQ(out[0], 'x') << "output before the fault is kept";
}

TEST(QpCodec, RejectsBadArguments) {
    const unsigned char input[] = {'a'};
    unsigned char out[8] = {0xAA};
    int32_t length = -1;
    for (int32_t options : {0, 3}) {
        EXPECT_FALSE(QpEncode(nullptr, 1, out, &length, options));
        EXPECT_FALSE(QpEncode(input, -1, out, &length, options));
        EXPECT_FALSE(QpEncode(input, 1, nullptr, &length, options));
        EXPECT_FALSE(QpEncode(input, 1, out, nullptr, options));
        EXPECT_FALSE(QpDecode(nullptr, 1, out, &length, options));
        EXPECT_FALSE(QpDecode(input, -1, out, &length, options));
        EXPECT_FALSE(QpDecode(input, 1, nullptr, &length, options));
        EXPECT_FALSE(QpDecode(input, 1, out, nullptr, options));
    }
    EXPECT_EQ(length, -1);
    EXPECT_EQ(out[0], 0xAA) << "nothing written";

    EXPECT_EQ(QpEncodeAlloc(input, -1, &length), nullptr);
    EXPECT_EQ(QpDecodeAlloc(input, -1, &length), nullptr);
    EXPECT_EQ(QpEncodeAlloc(nullptr, 1, &length), nullptr);
    EXPECT_EQ(QpDecodeAlloc(nullptr, 1, &length), nullptr);
    EXPECT_EQ(length, -1);
}

TEST(QpCodec, RefusesSizesBeyondInt32WithoutTouchingTheInput) {
    // The input is far shorter than n: a codec that went ahead would read past it.
    const unsigned char input[] = {'a'};
    unsigned char out[8] = {0xAA};
    int32_t length = -1;
    EXPECT_FALSE(QpEncode(input, 687571519, out, &length, 0));
    EXPECT_EQ(QpEncodeAlloc(input, 687571519, &length), nullptr);
    EXPECT_EQ(QpDecodeAlloc(input, std::numeric_limits<int32_t>::max(), &length), nullptr);
    EXPECT_EQ(length, -1);
    EXPECT_EQ(out[0], 0xAA);
}

TEST(QpAlloc, ReturnsNulTerminatedBlocks) {
    const Bytes text =
        "Gr\xFC\xDF"
        "e =\r\n";
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const int32_t n = static_cast<int32_t>(text.size());

    int32_t length = -1;
    OwnedByteBuffer encoded(QpEncodeAlloc(in, n, &length));
    ASSERT_NE(encoded, nullptr);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(encoded.get()), length), "Gr=FC=DFe =3D=0D=0A");
    EXPECT_EQ(encoded.get()[length], 0);

    OwnedByteBuffer decoded(QpDecodeAlloc(encoded.get(), length, &length));
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(decoded.get()), length), text);
    EXPECT_EQ(decoded.get()[length], 0);

    // Empty input gives a block holding just the NUL, not null; the out-length may be null.
    OwnedByteBuffer empty(QpEncodeAlloc(in, 0, nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty.get()[0], 0);
    OwnedByteBuffer emptyDecoded(QpDecodeAlloc(in, 0, &length));
    ASSERT_NE(emptyDecoded, nullptr);
    EXPECT_EQ(length, 0);

    // Wrappers use no options: a leading dot is neither doubled nor dropped.
    OwnedByteBuffer dot(QpDecodeAlloc(reinterpret_cast<const unsigned char*>(".a"), 2, &length));
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(dot.get()), length), ".a");

    length = -1;
    EXPECT_EQ(QpDecodeAlloc(reinterpret_cast<const unsigned char*>("ab="), 3, &length), nullptr);
    EXPECT_EQ(length, -1);
}

// Inputs that stress the line rules: runs of plain text broken by the bytes that
// change position (escapes, whitespace, dots, line ends) at varied offsets.
std::vector<Bytes> VariedInputs() {
    std::vector<Bytes> inputs;
    std::mt19937 random(20240607);
    const Bytes specials = Bytes(" \t.=\r\n\xE4\x00", 8);

    for (size_t prefix = 0; prefix <= 80; ++prefix)
        for (char special : specials)
            inputs.push_back(Repeat('x', prefix) + special + special + "y" + special);

    const Bytes textAlphabet = "abcdefghijklmnopqrstuvwxyz ABCXYZ.,;:!?-=\t\r\n";
    const Bytes denseAlphabet = Bytes("  \t\t..\r\n=x", 10);
    for (int i = 0; i < 300; ++i) {
        const size_t length = std::uniform_int_distribution<size_t>(0, 400)(random);
        Bytes text, dense, binary;
        for (size_t j = 0; j < length; ++j) {
            text += textAlphabet[random() % textAlphabet.size()];
            dense += denseAlphabet[random() % denseAlphabet.size()];
            binary += static_cast<char>(random() & 0xFF);
        }
        inputs.push_back(text);
        inputs.push_back(dense);
        inputs.push_back(binary);
    }
    return inputs;
}

TEST(QpRoundTrip, DecodingTheEncodingGivesTheInputBack) {
    const std::vector<Bytes> inputs = VariedInputs();
    for (int32_t options = 0; options < 4; ++options) {
        for (const Bytes& input : inputs) {
            const Bytes encoded = Encode(input, options);
            const LineShape shape = ShapeOf(encoded);
            EXPECT_LE(shape.longestLine, 76u) << "options " << options << ": " << encoded;
            EXPECT_TRUE(shape.onlySoftBreaks) << "options " << options << ": " << encoded;
            EXPECT_EQ(Decode(encoded, options & QP_DOT_STUFFING), input)
                << "options " << options << ": " << encoded;
        }
    }
}

}  // namespace
}  // namespace quillet
