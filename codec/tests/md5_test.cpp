#include "codec/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Expected digests below were computed with md5sum.

std::string Digest(const std::vector<unsigned char>& message) {
    Md5Digest digest;
    TextString text = digest.Compute(message.data(), static_cast<uint32_t>(message.size()));
    EXPECT_NE(text.chars, nullptr);
    if (text.chars == nullptr) return "";
    EXPECT_EQ(text.length, 32);
    EXPECT_EQ(std::strlen(text.chars), 32u);
    return std::string(text.chars, text.length);
}

std::vector<unsigned char> Bytes(const char* text) {
    return std::vector<unsigned char>(text, text + std::strlen(text));
}

// Every byte value turns up, 0x00 and 0x80-0xFF included.
std::vector<unsigned char> Pattern(size_t size) {
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    return bytes;
}

TEST(Md5Test, Rfc1321Suite) {
    struct Case {
        const char* message;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(Digest(Bytes(c.message)), c.digest) << c.message;
}

// Lengths around the padding boundaries: one block or two, and whole blocks.
TEST(Md5Test, LengthsAroundBlockBoundaries) {
    struct Case {
        size_t length;
        const char* digest;
    } cases[] = {
        {0, "d41d8cd98f00b204e9800998ecf8427e"},    {55, "852e13533f66e414bbbbb3348de4f81f"},
        {56, "98e8cb3457434649644b5fe9f4e5e4fa"},   {63, "c9803ddca3b148d91d5f214be64197d4"},
        {64, "bc00c8534af1e5aef0ede584d8ad5bc3"},   {65, "4e114d3e0baf5ace365e0552a3273291"},
        {119, "e0c0cb3cbc027ba4d5a6c983754f2dc1"},  {120, "3d7a96a57e721a4e2c2cbe55937e10e2"},
        {1000, "0b8ae90ded6089334e353eb2669ab5e6"},
    };
    for (const Case& c : cases) EXPECT_EQ(Digest(Pattern(c.length)), c.digest) << c.length;
}

TEST(Md5Test, MillionLetters) {
    EXPECT_EQ(Digest(std::vector<unsigned char>(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5Test, NulAndHighBytesAreHashedLikeAnyOther) {
    std::vector<unsigned char> everyByte(256);
    for (int i = 0; i < 256; ++i) everyByte[i] = static_cast<unsigned char>(i);
    EXPECT_EQ(Digest(everyByte), "e2c865db4162bed963bfaa9ef6ac18f0");
    EXPECT_EQ(Digest(std::vector<unsigned char>(100, 0)), "6d0bb00954ceb7fbee436bb55a8397a9");
}

TEST(Md5Test, AnySplitIntoUpdatesGivesTheSameDigest) {
    std::vector<unsigned char> message = Pattern(1000);
    for (uint32_t chunk : {1u, 3u, 55u, 63u, 64u, 65u, 127u, 128u, 500u, 999u}) {
        Md5Digest digest;
        digest.Init();
        for (uint32_t at = 0; at < message.size(); at += chunk) {
            uint32_t size = std::min<uint32_t>(chunk, static_cast<uint32_t>(message.size()) - at);
            digest.Update(message.data() + at, size);
            digest.Update(message.data() + at + size, 0);
        }
        TextString text = digest.Final();
        ASSERT_NE(text.chars, nullptr);
        EXPECT_STREQ(text.chars, "0b8ae90ded6089334e353eb2669ab5e6") << "chunk " << chunk;
    }
}

// Zero bytes render as "00", bytes below 16 with a leading 0, none signed.
TEST(Md5Test, RendersSmallAndZeroBytesAsTwoDigits) {
    EXPECT_EQ(Digest(Bytes("quillet 24")), "ab8384f11564a3e31225891946a20300");
    EXPECT_EQ(Digest(Pattern(64)), "bc00c8534af1e5aef0ede584d8ad5bc3");
}

TEST(Md5Test, OneObjectServesRepeatedComputes) {
    std::vector<unsigned char> message = Bytes("abc");
    Md5Digest digest;
    for (int run = 0; run < 2; ++run) {
        TextString text = digest.Compute(message.data(), 3);
        EXPECT_STREQ(text.chars, "900150983cd24fb0d6963f7d28e17f72");
    }
}

// Final pads the running state and resets nothing; only Init starts afresh.
TEST(Md5Test, FinalLeavesThePaddedStateUntilInit) {
    Md5Digest digest;
    TextString first = digest.Compute(nullptr, 0);
    EXPECT_EQ(digest.count[0], 512u);
    EXPECT_EQ(digest.count[1], 0u);
    TextString again = digest.Final();
    EXPECT_STRNE(again.chars, first.chars);
    digest.Init();
    TextString fresh = digest.Final();
    EXPECT_STREQ(fresh.chars, "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(Md5Test, WordsAreLittleEndian) {
    const unsigned char bytes[8] = {0x01, 0x02, 0x03, 0x04, 0xfd, 0xfe, 0xff, 0x80};
    uint32_t words[2] = {};
    Md5Digest::BytesToWords(words, bytes, 8);
    EXPECT_EQ(words[0], 0x04030201u);
    EXPECT_EQ(words[1], 0x80fffefdu);
    unsigned char back[8] = {};
    Md5Digest::WordsToBytes(back, words, 8);
    EXPECT_EQ(std::memcmp(back, bytes, 8), 0);
}

}  // namespace
}  // namespace quillet
