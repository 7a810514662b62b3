#include "front/whole_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "testing/special_files.h"
#include "testing/temp_dir.h"

namespace quillet {
namespace {

using testing::TempDir;

const std::string kBytesWithZeros("ab\0cd\0\0\xff", 8);

std::string ReadAsString(const std::string& path, int32_t* length) {
    OwnedByteBuffer block(ReadWholeFile(path.c_str(), length));
    if (!block) return "<null>";
    EXPECT_EQ(block.get()[*length], '\0') << "no NUL after the bytes";
    return std::string(reinterpret_cast<const char*>(block.get()), *length);
}

TEST(ReadWholeFileTest, ReadsEveryByteIncludingZeros) {
    TempDir dir;
    int32_t length = -1;
    EXPECT_EQ(ReadAsString(dir.Write("data", kBytesWithZeros), &length), kBytesWithZeros);
    EXPECT_EQ(length, 8);
}

TEST(ReadWholeFileTest, EmptyFileGivesAnEmptyBlock) {
    TempDir dir;
    int32_t length = -1;
    EXPECT_EQ(ReadAsString(dir.Write("empty", ""), &length), "");
    EXPECT_EQ(length, 0);
}

TEST(ReadWholeFileTest, ReadsAFileLargerThanOneReadCall) {
    TempDir dir;
    std::string big(3 * 1024 * 1024 + 7, 'x');
    for (size_t i = 0; i < big.size(); i += 4093) big[i] = static_cast<char>(i);
    int32_t length = -1;
    EXPECT_EQ(ReadAsString(dir.Write("big", big), &length), big);
}

TEST(ReadWholeFileTest, UnreadableSourcesGiveNullAndLengthZero) {
    TempDir dir;
    struct Case {
        const char* label;
        std::string path;
    } cases[] = {
        {"missing file", dir.File("missing")},
        {"in a missing folder", dir.File("nowhere/file")},
        {"a directory", dir.path()},
        {"empty name", ""},
        {"a device", "/dev/zero"},
    };
    for (const Case& c : cases) {
        int32_t length = 123;
        EXPECT_EQ(ReadWholeFile(c.path.c_str(), &length), nullptr) << c.label;
        EXPECT_EQ(length, 0) << c.label;
    }
}

TEST(ReadWholeFileTest, NamedPipeIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    std::string path = dir.File("pipe");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    int32_t length = 123;
    EXPECT_EQ(ReadWholeFile(path.c_str(), &length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(ReadWholeFileTest, FileWithoutReadPermissionGivesNull) {
    // Reachable, so that only the file's own permission stands in the way.
    TempDir dir(TempDir::Reach::kEveryone);
    std::string path = dir.Write("secret", "abc");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_TRUE(testing::TrueAsUnprivilegedUser([&] {
        int32_t length = 123;
        return ReadWholeFile(path.c_str(), &length) == nullptr && length == 0;
    }));
}

TEST(ReadWholeFileTest, ReadsToTheEndWhateverSizeIsReported) {
    for (const testing::SpecialInput& input : testing::kSpecialInputs) {
        int32_t length = -1;
        testing::ExpectContentOf(input, ReadAsString(input.path, &length));
    }
}

// Sparse files of the given sizes, so that nothing of their size is silently
// dropped (4 GiB + 5 would read as 5 bytes if only the low 32 bits counted).
TEST(ReadWholeFileTest, FilesOfTwoGibibytesOrMoreAreRefused) {
    TempDir dir;
    for (int64_t size : {int64_t{1} << 31, (int64_t{1} << 32) + 5}) {
        std::string path = dir.File("huge" + std::to_string(size));
        int descriptor = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(descriptor, 0);
        bool made = ftruncate(descriptor, size) == 0;
        close(descriptor);
        if (!made) GTEST_SKIP() << "the file system refuses a sparse file of " << size;
        int32_t length = 123;
        EXPECT_EQ(ReadWholeFile(path.c_str(), &length), nullptr) << size;
        EXPECT_EQ(length, 0) << size;
        unlink(path.c_str());
    }
}

TEST(WriteWholeFileTest, WritesExactlyTheBytesAndReplacesALongerFile) {
    TempDir dir;
    std::string path = dir.Write("out", std::string(100, 'z'));
    ASSERT_TRUE(WriteWholeFile(path.c_str(),
                               reinterpret_cast<const unsigned char*>(kBytesWithZeros.data()),
                               static_cast<int32_t>(kBytesWithZeros.size())));
    std::string written;
    ASSERT_TRUE(TempDir::Read(path, &written));
    EXPECT_EQ(written, kBytesWithZeros);
}

TEST(WriteWholeFileTest, ZeroLengthCreatesOrEmptiesTheFile) {
    TempDir dir;
    const unsigned char nothing[] = "";
    for (std::string path : {dir.File("new"), dir.Write("old", "previous")}) {
        ASSERT_TRUE(WriteWholeFile(path.c_str(), nothing, 0)) << path;
        std::string written = "?";
        ASSERT_TRUE(TempDir::Read(path, &written)) << path;
        EXPECT_EQ(written, "") << path;
    }
}

TEST(WriteWholeFileTest, FailuresAreReported) {
    TempDir dir;
    const unsigned char data[] = "abc";
    EXPECT_FALSE(WriteWholeFile(dir.File("nowhere/out").c_str(), data, 3));
    EXPECT_FALSE(WriteWholeFile(dir.path().c_str(), data, 3));
    EXPECT_FALSE(WriteWholeFile(dir.File("negative").c_str(), data, -1));
}

// Bytes buffered until the close only fail there; that failure must count.
TEST(WriteWholeFileTest, FullDiskIsAFailure) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const unsigned char data[] = "abc";
    EXPECT_FALSE(WriteWholeFile("/dev/full", data, 3));
}

}  // namespace
}  // namespace quillet
