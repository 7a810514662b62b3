#include "platform/safe_file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "testing/special_files.h"

namespace quillet::platform {
namespace {

using quillet::testing::RunEnd;
using quillet::testing::TempDir;
using quillet::testing::WriteOutcome;

WriteOutcome WriteDirectly(const std::string& name, const std::string& bytes, RunEnd end) {
    SafeFileWriter writer;
    if (end == RunEnd::kFailingHalfway) {
        // Half the result, then the run gives up without committing.
        if (!writer.Open(name.c_str())) return WriteOutcome::kInconsistent;
        writer.Write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size() / 2);
        return WriteOutcome::kFailed;
    }
    bool written =
        writer.Open(name.c_str()) &&
        writer.Write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) &&
        writer.Commit();
    if (written != (writer.error() == 0)) return WriteOutcome::kInconsistent;
    return written ? WriteOutcome::kSucceeded : WriteOutcome::kFailed;
}

TEST(SafeFileWriterTest, SpecialOutputs) {
    quillet::testing::RunOutputCases(WriteDirectly);
}

TEST(SafeFileWriterTest, FailuresCarryTheSystemsReason) {
    TempDir dir;
    mkfifo(dir.File("fifo").c_str(), 0600);
    struct Case {
        std::string name;
        int error;
    };
    const Case cases[] = {
        {dir.File("missing/out"), ENOENT},
        {dir.path(), EISDIR},
        {dir.File("fifo"), ENXIO},
        {dir.File(std::string(256, 'n')), ENAMETOOLONG},
    };
    for (const Case& c : cases) {
        SafeFileWriter writer;
        EXPECT_FALSE(writer.Open(c.name.c_str())) << c.name;
        EXPECT_EQ(writer.error(), c.error) << c.name;
    }
    SafeFileWriter full;
    const unsigned char byte = 'x';
    EXPECT_TRUE(full.Open("/dev/full"));
    EXPECT_FALSE(full.Write(&byte, 1));
    EXPECT_EQ(full.error(), ENOSPC);
}

// A write abandoned half way leaves the old file as it was and nothing beside it.
TEST(SafeFileWriterTest, UncommittedWriteKeepsTheOldFile) {
    TempDir dir;
    const std::string target = dir.Write("out", "old");
    {
        SafeFileWriter writer;
        ASSERT_TRUE(writer.Open(target.c_str()));
        ASSERT_TRUE(writer.Write(reinterpret_cast<const unsigned char*>("new"), 3));
    }
    std::string kept;
    ASSERT_TRUE(TempDir::Read(target, &kept));
    EXPECT_EQ(kept, "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace quillet::platform
