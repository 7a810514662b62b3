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

class QpRowsTest : public ::testing::Test {
protected:
    void Press(int id) { OnCommand(surface, static_cast<uintptr_t>(id), 0); }

    FakeSurface surface;
};

TEST_F(QpRowsTest, EncodeTextToText) {
    const std::string letters73(73, 'x');
    const struct {
        std::string input;
        std::string shown;
    } cases[] = {
        {"a=b\r\nGr\xC3\xBC\xC3\x9F"
         "e",
         "a=3Db=0D=0AGr=C3=BC=C3=9Fe"},
        {letters73 + "y", letters73 + "=\r\ny"},
        {".x", ".x"},  // the buttons use no dot stuffing
        {"", ""},
    };
    for (const auto& c : cases) {
        surface.calls.clear();
        surface.texts[IDC_INPUT_TEXT] = c.input;
        Press(IDC_QP_ENCODE);
        EXPECT_THAT(surface.calls, ElementsAre("text 1002 " + c.shown)) << c.input;
    }
}

TEST_F(QpRowsTest, DecodeTextToText) {
    const struct {
        std::string input;
        std::string shown;
    } cases[] = {
        {"a=3Db=0D=0AGr=C3=BC=C3=9Fe",
         "a=b\r\nGr\xC3\xBC\xC3\x9F"
         "e"},
        {"soft=\r\nbreak and\r\nhard break", "softbreak andhard break"},
        {"=3d=4Z=e4", "=\x04\xE4"},
        {".x", ".x"},
    };
    for (const auto& c : cases) {
        surface.calls.clear();
        surface.texts[IDC_INPUT_TEXT] = c.input;
        Press(IDC_QP_DECODE);
        EXPECT_THAT(surface.calls, ElementsAre("text 1002 " + c.shown)) << c.input;
    }
}

TEST_F(QpRowsTest, DecodeToFileKeepsZeroBytes) {
    TempDir dir;
    const std::string out = dir.File("out.bin");
    surface.texts[IDC_INPUT_TEXT] = "a=00b";
    surface.checked[IDC_OUTPUT_TO_FILE] = true;
    surface.texts[IDC_OUTPUT_FILE] = out;
    Press(IDC_QP_DECODE);
    EXPECT_THAT(surface.calls, ElementsAre("inform 输出到文件[" + out + "]成功！"));
    std::string written;
    ASSERT_TRUE(TempDir::Read(out, &written));
    EXPECT_EQ(written, std::string("a\0b", 3));
}

TEST_F(QpRowsTest, MalformedInputWarnsAndLeavesTheOutputAlone) {
    // An "=" at the end, a truncated escape, "=" before a space, "=" CR without LF.
    for (const std::string input : {"abc=", "abc=4", "= 4", "=\r"}) {
        surface.calls.clear();
        surface.texts[IDC_INPUT_TEXT] = input;
        surface.texts[IDC_OUTPUT_TEXT] = "earlier result";
        Press(IDC_QP_DECODE);
        EXPECT_THAT(surface.calls, ElementsAre("warn 原 QuotePrintable 编码错误!")) << input;
        EXPECT_EQ(surface.texts[IDC_OUTPUT_TEXT], "earlier result");
    }

    TempDir dir;
    const std::string out = dir.Write("out", "earlier file");
    surface.calls.clear();
    surface.texts[IDC_INPUT_TEXT] = "abc=";
    surface.checked[IDC_OUTPUT_TO_FILE] = true;
    surface.texts[IDC_OUTPUT_FILE] = out;
    Press(IDC_QP_DECODE);
    EXPECT_THAT(surface.calls, ElementsAre("warn 原 QuotePrintable 编码错误!"));
    std::string kept;
    ASSERT_TRUE(TempDir::Read(out, &kept));
    EXPECT_EQ(kept, "earlier file");
}

}  // namespace
}  // namespace quillet
