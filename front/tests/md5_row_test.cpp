#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "front/command_dispatch.h"
#include "front/control_ids.h"
#include "front/tests/fake_surface.h"
#include "testing/temp_dir.h"

namespace quillet {
namespace {

using ::testing::ElementsAre;
using testing::FakeSurface;
using testing::TempDir;

// Every byte value once, zero and 0x80-0xFF included; digest from md5sum.
std::string EveryByte() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}
constexpr char kEveryByteDigest[] = "e2c865db4162bed963bfaa9ef6ac18f0";

class Md5RowTest : public ::testing::Test {
protected:
    void Press() { OnCommand(surface, static_cast<uintptr_t>(IDC_MD5), 0); }

    FakeSurface surface;
};

TEST_F(Md5RowTest, TextToText) {
    const struct {
        std::string input;
        std::string digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    };
    for (const auto& c : cases) {
        surface.calls.clear();
        surface.texts[IDC_INPUT_TEXT] = c.input;
        Press();
        EXPECT_THAT(surface.calls, ElementsAre("text 1002 " + c.digest)) << c.input;
    }
}

TEST_F(Md5RowTest, FileInputDigestsEveryByte) {
    TempDir dir;
    surface.checked[IDC_INPUT_FROM_FILE] = true;
    surface.texts[IDC_INPUT_FILE] = dir.Write("in.bin", EveryByte());
    surface.texts[IDC_INPUT_TEXT] = "ignored";
    Press();
    EXPECT_THAT(surface.calls, ElementsAre(std::string("text 1002 ") + kEveryByteDigest));
}

TEST_F(Md5RowTest, FileOutputHoldsExactlyTheDigits) {
    TempDir dir;
    const std::string out = dir.Write("digest.txt", "an older and much longer file than a digest");
    surface.checked[IDC_INPUT_FROM_FILE] = true;
    surface.texts[IDC_INPUT_FILE] = dir.Write("in.bin", EveryByte());
    surface.checked[IDC_OUTPUT_TO_FILE] = true;
    surface.texts[IDC_OUTPUT_FILE] = out;
    Press();
    EXPECT_THAT(surface.calls, ElementsAre("inform 输出到文件[" + out + "]成功！"));
    std::string written;
    ASSERT_TRUE(TempDir::Read(out, &written));
    EXPECT_EQ(written, kEveryByteDigest);
}

}  // namespace
}  // namespace quillet
