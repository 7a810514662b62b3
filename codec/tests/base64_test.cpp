/*
 * Tests the one-shot Base64 coders and their size functions. Encoded text comes in 76-character
 * lines joined by CRLF and padded with '='. Decoding skips CR and LF anywhere, accepts missing
 * pads, stops at the first '=' and refuses any other byte outside the alphabet. Encode and Decode
 * give the coders exactly the room the size functions promise. Other tests check that refused
 * arguments leave the out-length and destination untouched, that the byte after a decoded result
 * holds the pending bits, and that the Alloc variants return NUL-terminated owned blocks. Round
 * trips run every length up to 300 and random inputs through both the fixed-room and the
 * allocating coders.
 */
#include "codec/base64.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

using Bytes = std::string;

// Views the string's bytes as unsigned char for the coders' API.
const unsigned char* Ptr(const Bytes& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
// Casts the size to int32_t; every test input stays far below its limit.
int32_t Len(const Bytes& s) {
    return static_cast<int32_t>(s.size());
}

// Encodes into a heap block of exactly Base64EncodedSize(n) bytes (one for the
// empty input, as the destination must not be null), so the sanitizer build
// catches any write past it.
Bytes Encode(const Bytes& input) {
    const int32_t size = Base64EncodedSize(Len(input));
    std::vector<unsigned char> destination(std::max(size, 1));
    int32_t length = -1;
    EXPECT_TRUE(Base64Encode(Ptr(input), Len(input), destination.data(), &length));
    EXPECT_EQ(length, size);
    return Bytes(destination.begin(), destination.begin() + size);
}

// Decodes into a block of exactly Base64DecodedSize(n) + 1 bytes; nullopt on failure.
std::optional<Bytes> Decode(const Bytes& input) {
    // Base64DecodedSize counts every character as data, so CR, LF and '=' only add slack. For
    // example, "QQ==" gets 3 + 1 bytes for one decoded byte.
    std::vector<unsigned char> destination(Base64DecodedSize(Len(input)) + 1);
    int32_t length = -1;
    if (!Base64Decode(Ptr(input), Len(input), destination.data(), &length)) return std::nullopt;
    EXPECT_GE(length, 0);
    EXPECT_LE(length, Base64DecodedSize(Len(input)));
    return Bytes(destination.begin(), destination.begin() + length);
}

// i * 37 + 11 wrapped to 8 bits, so every length gets varied but reproducible content.
Bytes Pattern(int n) {
    Bytes bytes(n, '\0');
    for (int i = 0; i < n; ++i) bytes[i] = static_cast<char>(i * 37 + 11);
    return bytes;
}

// Splits only at CRLF pairs. A lone CR or LF stays inside a line, where LinesAreFullExceptTheLast
// detects it.
std::vector<Bytes> SplitLines(const Bytes& text) {
    std::vector<Bytes> lines;
    size_t start = 0;
    for (size_t brk; (brk = text.find("\r\n", start)) != Bytes::npos; start = brk + 2) {
        lines.push_back(text.substr(start, brk - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();
// The first input length whose text plus a NUL no longer fits in int32_t.
constexpr int32_t kFirstTooLong = 1'569'314'974;

// 4 characters per started 3-byte group, plus 2 per line break, with one break per 57 input bytes
// after the first line. For example, 172 bytes give 58 groups (232 characters) on 4 lines, so 232
// + 6 = 238. Negative lengths give 0, and lengths that are too long give -1.
TEST(Base64Size, EncodedSize) {
    const struct {
        int32_t n, size;
    } cases[] = {
        {kInt32Min, 0},
        {-1, 0},
        {0, 0},
        {1, 4},
        {2, 4},
        {3, 4},
        {4, 8},
        {56, 76},
        {57, 76},
        {58, 82},
        {114, 154},
        {115, 160},
        {171, 232},
        {172, 238},
        {kFirstTooLong - 1, 2'147'483'646},
        {kFirstTooLong, -1},
        {kInt32Max, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(Base64EncodedSize(c.n), c.size) << "n = " << c.n;
}

// 3 bytes per started 4 characters, counting every character as data: 78 characters give 20 groups
// and 60 bytes. Negative lengths give 0.
TEST(Base64Size, DecodedSize) {
    const struct {
        int32_t n, size;
    } cases[] = {
        {kInt32Min, 0},
        {-1, 0},
        {0, 0},
        {1, 3},
        {4, 3},
        {5, 6},
        {8, 6},
        {78, 60},
        // n + 3 would overflow in 32 bits for these.
        {kInt32Max - 2, 1'610'612'736},
        {kInt32Max, 1'610'612'736},
    };
    for (const auto& c : cases) EXPECT_EQ(Base64DecodedSize(c.n), c.size) << "n = " << c.n;
}

// With 58 zero bytes, 57 fill one 76-character line and the 58th starts a new line after CRLF as
// "AA==".
TEST(Base64Encode, Vectors) {
    const struct {
        Bytes input, text;
    } cases[] = {
        {"", ""},
        {"A", "QQ=="},
        {"AB", "QUI="},
        {"ABC", "QUJD"},
        {"foobar", "Zm9vYmFy"},
        {"fooba", "Zm9vYmE="},
        {Bytes("\xfb\xff\x00", 3), "+/8A"},
        {Bytes(57, '\0'), Bytes(76, 'A')},
        {Bytes(58, '\0'), Bytes(76, 'A') + "\r\nAA=="},
        {Bytes(114, '\0'), Bytes(76, 'A') + "\r\n" + Bytes(76, 'A')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Encode(c.input), c.text) << "input size " << c.input.size();
}

// Every line but the last holds exactly 76 characters, the last holds 4 to 76, and no stray CR or
// LF sits inside a line.
TEST(Base64Encode, LinesAreFullExceptTheLast) {
    for (int n : {1, 56, 57, 58, 113, 114, 115, 171, 172, 300, 1000}) {
        const Bytes text = Encode(Pattern(n));
        const std::vector<Bytes> lines = SplitLines(text);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Bytes& line = lines[i];
            EXPECT_EQ(line.find_first_of("\r\n"), Bytes::npos) << "n = " << n << " line " << i;
            if (i + 1 < lines.size()) {
                EXPECT_EQ(line.size(), 76u) << "n = " << n << " line " << i;
            } else {
                EXPECT_GE(line.size(), 4u) << "n = " << n;
                EXPECT_LE(line.size(), 76u) << "n = " << n;
            }
        }
    }
}

// Across all five refusals, the length stays 99 and the zero-filled destination stays zero.
TEST(Base64Encode, RejectsBadArgumentsWithoutWriting) {
    const Bytes input = "ABC";
    unsigned char destination[8] = {};
    int32_t length = 99;
    EXPECT_FALSE(Base64Encode(nullptr, 3, destination, &length));
    EXPECT_FALSE(Base64Encode(Ptr(input), -1, destination, &length));
    EXPECT_FALSE(Base64Encode(Ptr(input), 3, nullptr, &length));
    EXPECT_FALSE(Base64Encode(Ptr(input), 3, destination, nullptr));
    // Too long for the out-length: refused before the input is read.
    EXPECT_FALSE(Base64Encode(Ptr(input), kFirstTooLong, destination, &length));
    EXPECT_EQ(length, 99);
    for (unsigned char byte : destination) EXPECT_EQ(byte, 0);
}

// The 0xAA sentinel shows the destination is untouched even though the call succeeds.
TEST(Base64Encode, EmptyInputWritesNothing) {
    unsigned char destination[1] = {0xAA};
    int32_t length = 99;
    EXPECT_TRUE(Base64Encode(Ptr(""), 0, destination, &length));
    EXPECT_EQ(length, 0);
    EXPECT_EQ(destination[0], 0xAA);
}

// "QUJDR" keeps "ABC" and drops the R's six bits. "Q=UJD" gives nothing, because the '=' follows a
// lone Q.
TEST(Base64Decode, Accepted) {
    const struct {
        Bytes text, bytes;
    } cases[] = {
        {"", ""},
        {"QUJD", "ABC"},
        {"QQ==", "A"},
        {"QQ", "A"},
        {"QUI", "AB"},
        {"QUJDRA", "ABCD"},
        {"QU\r\nJD", "ABC"},
        {"\r\n\r\nQ\rQ\n\n", "A"},
        {"+/8A", Bytes("\xfb\xff\x00", 3)},
        // A lone last character carries too few bits for a byte.
        {"Q", ""},
        {"QUJDR", "ABC"},
        // The first "=" ends the data, wherever it stands and whatever follows.
        {"=", ""},
        {"=!!", ""},
        {"QQ==" + Bytes("\x00\xff \t-_QUJD", 10), "A"},
        {"QUJD=QUJD", "ABC"},
        {"Q=UJD", ""},
        {"\r\n=", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decode(c.text), std::optional<Bytes>(c.bytes)) << "text \"" << c.text << '"';
    }
}

// Space, tab, '-', '_', NUL and '.' are refused, as is every byte from 0x80 to 0xFF, even inside
// an otherwise padded text.
TEST(Base64Decode, RejectsBytesOutsideTheAlphabet) {
    const Bytes rejected[] = {
        "QQ ==", "QQ\t==", "QU-D", "QU_D", Bytes("QQ\0==", 5), "QUJD.", " ",
    };
    for (const Bytes& text : rejected) EXPECT_EQ(Decode(text), std::nullopt) << '"' << text << '"';
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        EXPECT_EQ(Decode(Bytes("QU") + static_cast<char>(byte) + "=="), std::nullopt)
            << "byte " << byte;
    }
}

TEST(Base64Decode, FailureLeavesOutLengthAndKeepsWhatWasWritten) {
    // The space at index 9 stops the decoder after "QUJDQUJD" has given "ABCABC" and the R's bits
    // are stored. The 13-byte destination is Base64DecodedSize(14) + 1.
    const Bytes text = "QUJDQUJDR QUJD";
    unsigned char destination[13] = {};
    int32_t length = 99;
    EXPECT_FALSE(Base64Decode(Ptr(text), Len(text), destination, &length));
    EXPECT_EQ(length, 99);
    EXPECT_EQ(Bytes(destination, destination + 6), "ABCABC");
    EXPECT_EQ(destination[6], 0x44);  // the pending bits of the "R"
}

TEST(Base64Decode, RejectsBadArgumentsWithoutWriting) {
    const Bytes text = "QUJD";
    // The 0xAA fill shows that no refusal writes a byte.
    unsigned char destination[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    int32_t length = 99;
    EXPECT_FALSE(Base64Decode(nullptr, 4, destination, &length));
    EXPECT_FALSE(Base64Decode(Ptr(text), -1, destination, &length));
    EXPECT_FALSE(Base64Decode(Ptr(text), 4, nullptr, &length));
    EXPECT_FALSE(Base64Decode(Ptr(text), 4, destination, nullptr));
    EXPECT_EQ(length, 99);
    for (unsigned char byte : destination) EXPECT_EQ(byte, 0xAA);
}

// The byte just past the result holds the bits of an unfinished group, or 0.
TEST(Base64Decode, StoresPendingBitsAfterTheResult) {
    // Pending bits are the last character's unused low bits moved to the top of the byte. For
    // example, in "QUJ" (Q=16, U=20, J=9) the decoded bytes are 'A' and 'B', and J's low bits 01
    // become 0x40; a lone "R" (17) shifted left by 2 gives 0x44.
    const struct {
        Bytes text;
        int32_t length;
        unsigned char pending;
    } cases[] = {
        {"", 0, 0x00},     {"Q", 0, 0x40},     {"QR", 1, 0x10},   {"QUJ", 2, 0x40},
        {"QUJD", 3, 0x00}, {"QUJDR", 3, 0x44}, {"QR==", 1, 0x10}, {"R\r\n=", 0, 0x44},
    };
    for (const auto& c : cases) {
        // The 0xAA fill means a zero pending byte must actually have been written.
        std::vector<unsigned char> destination(Base64DecodedSize(Len(c.text)) + 1, 0xAA);
        int32_t length = -1;
        ASSERT_TRUE(Base64Decode(Ptr(c.text), Len(c.text), destination.data(), &length));
        EXPECT_EQ(length, c.length) << '"' << c.text << '"';
        EXPECT_EQ(destination[length], c.pending) << '"' << c.text << '"';
    }
}

TEST(Base64Alloc, EmptyInputGivesOneNulByte) {
    // Both allocating coders share one signature and run in turn.
    for (auto alloc : {Base64EncodeAlloc, Base64DecodeAlloc}) {
        int32_t length = 99;
        OwnedByteBuffer block(alloc(Ptr(""), 0, &length));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(length, 0);
        // Even an empty result comes in a block with a terminating zero.
        EXPECT_EQ(block.get()[0], 0);
    }
}

TEST(Base64Alloc, ResultIsNulTerminatedAndOutLengthOptional) {
    int32_t length = -1;
    OwnedByteBuffer text(Base64EncodeAlloc(Ptr("AB"), 2, &length));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(length, 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(text.get()), "QUI=");

    // A null out-length is allowed, and the result stays NUL-terminated, so STREQ can read it.
    OwnedByteBuffer bytes(Base64DecodeAlloc(Ptr("QUI"), 3, nullptr));
    ASSERT_NE(bytes, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes.get()), "AB");
}

TEST(Base64Alloc, FailuresGiveNullAndLeaveOutLength) {
    const Bytes bad = "QQ ==";
    int32_t length = 99;
    // Each refusal returns null; the out-length check after the last call covers them all.
    EXPECT_EQ(Base64EncodeAlloc(Ptr("A"), -1, &length), nullptr);
    EXPECT_EQ(Base64DecodeAlloc(Ptr("QQ"), -1, &length), nullptr);
    EXPECT_EQ(Base64EncodeAlloc(nullptr, 1, &length), nullptr);
    EXPECT_EQ(Base64DecodeAlloc(nullptr, 1, &length), nullptr);
    EXPECT_EQ(Base64DecodeAlloc(Ptr(bad), Len(bad), &length), nullptr);
    // Refused from the size alone: nothing is allocated and the input is not read.
    EXPECT_EQ(Base64EncodeAlloc(Ptr("A"), kFirstTooLong, &length), nullptr);
    EXPECT_EQ(length, 99);
}

void ExpectRoundTrip(const Bytes& input) {
    const Bytes text = Encode(input);
    EXPECT_EQ(Decode(text), std::optional<Bytes>(input)) << "size " << input.size();

    // Line breaks may stand anywhere and pads may be missing.
    Bytes loose;
    // loose stops at the first '=', drops CR/LF, and adds a CRLF before a character whenever its
    // length is a multiple of 5. Because the CRLF adds to that length, one break leads the text
    // and the rest fall every few characters, cutting groups apart.
    for (char c : text) {
        if (c == '=') break;
        if (c != '\r' && c != '\n') loose += Bytes(loose.size() % 5 == 0 ? "\r\n" : "") + c;
    }
    EXPECT_EQ(Decode(loose), std::optional<Bytes>(input)) << "loose, size " << input.size();

    int32_t textLength = -1, bytesLength = -1;
    // The allocating coders must round-trip the same input and leave a zero just past the decoded
    // bytes.
    OwnedByteBuffer textBlock(Base64EncodeAlloc(Ptr(input), Len(input), &textLength));
    ASSERT_NE(textBlock, nullptr);
    OwnedByteBuffer bytesBlock(Base64DecodeAlloc(textBlock.get(), textLength, &bytesLength));
    ASSERT_NE(bytesBlock, nullptr);
    EXPECT_EQ(Bytes(bytesBlock.get(), bytesBlock.get() + bytesLength), input);
    EXPECT_EQ(bytesBlock.get()[bytesLength], 0);
}

TEST(Base64RoundTrip, EveryLengthUpTo300) {
    for (int n = 0; n <= 300; ++n) ExpectRoundTrip(Pattern(n));
}

TEST(Base64RoundTrip, RandomInputs) {
    // A fixed seed keeps failures reproducible: 50 inputs of 0 to 5000 random bytes.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> size(0, 5000), byte(0, 255);
    for (int round = 0; round < 50; ++round) {
        Bytes input(size(random), '\0');
        for (char& c : input) c = static_cast<char>(byte(random));
        ExpectRoundTrip(input);
    }
}

}  // namespace
}  // namespace quillet
