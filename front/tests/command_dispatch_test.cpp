#include "front/command_dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "front/control_ids.h"
#include "front/conversion_run.h"
#include "front/messages.h"
#include "front/tests/fake_surface.h"
#include "testing/temp_dir.h"

namespace quillet {
namespace {

using ::testing::ElementsAre;
using testing::FakeSurface;
using ::testing::IsEmpty;
using testing::TempDir;

// "Man is distinguished" and its Base64 text.
const std::string kPlain = "Man is distinguished";
const std::string kEncoded = "TWFuIGlzIGRpc3Rpbmd1aXNoZWQ=";

class DispatchTest : public ::testing::Test {
protected:
    void Press(int id) { OnCommand(surface, static_cast<uintptr_t>(id), 0); }

    void InputFromFile(const std::string& path) {
        surface.checked[IDC_INPUT_FROM_FILE] = true;
        surface.texts[IDC_INPUT_FILE] = path;
    }
    void OutputToFile(const std::string& path) {
        surface.checked[IDC_OUTPUT_TO_FILE] = true;
        surface.texts[IDC_OUTPUT_FILE] = path;
    }
    std::string FileContent(const std::string& path) {
        std::string bytes;
        if (!TempDir::Read(path, &bytes)) return "<unreadable>";
        return bytes;
    }
    std::string Informed(const std::string& path) {
        return "inform 输出到文件[" + path + "]成功！";
    }

    TempDir dir;
    FakeSurface surface;
};

TEST_F(DispatchTest, Base64EncodeTextToText) {
    surface.texts[IDC_INPUT_TEXT] = kPlain;
    Press(IDC_BASE64_ENCODE);
    EXPECT_THAT(surface.calls, ElementsAre("text 1002 " + kEncoded));
}

TEST_F(DispatchTest, Base64DecodeTextToText) {
    surface.texts[IDC_INPUT_TEXT] = kEncoded;
    Press(IDC_BASE64_DECODE);
    EXPECT_THAT(surface.calls, ElementsAre("text 1002 " + kPlain));
}

TEST_F(DispatchTest, Base64EncodeTextToFile) {
    surface.texts[IDC_INPUT_TEXT] = kPlain;
    std::string out = dir.File("out.txt");
    OutputToFile(out);
    Press(IDC_BASE64_ENCODE);
    EXPECT_EQ(FileContent(out), kEncoded);
    EXPECT_THAT(surface.calls, ElementsAre(Informed(out)));
}

// The decoded bytes hold zeros: the box shows what precedes the first, the file
// gets them all.
TEST_F(DispatchTest, Base64DecodeFileToTextAndFileToFile) {
    const std::string bytes("ab\0cd", 5);
    InputFromFile(dir.Write("in.b64", "YWIAY2Q="));
    Press(IDC_BASE64_DECODE);
    EXPECT_THAT(surface.calls, ElementsAre("text 1002 ab"));

    surface.calls.clear();
    std::string out = dir.File("out.bin");
    OutputToFile(out);
    Press(IDC_BASE64_DECODE);
    EXPECT_EQ(FileContent(out), bytes);
    EXPECT_THAT(surface.calls, ElementsAre(Informed(out)));
}

TEST_F(DispatchTest, Base64EncodeFileToFileOfEmptyInputEmptiesTheFile) {
    InputFromFile(dir.Write("empty", ""));
    std::string out = dir.Write("out", "old content");
    OutputToFile(out);
    Press(IDC_BASE64_ENCODE);
    EXPECT_EQ(FileContent(out), "");
    EXPECT_THAT(surface.calls, ElementsAre(Informed(out)));
}

TEST_F(DispatchTest, BadBase64WarnsAndLeavesTheOutputAlone) {
    surface.texts[IDC_INPUT_TEXT] = "TWFu IGlz";
    surface.texts[IDC_OUTPUT_TEXT] = "earlier result";
    Press(IDC_BASE64_DECODE);
    EXPECT_THAT(surface.calls, ElementsAre(std::string("warn ") + kMsgBadBase64));
    EXPECT_EQ(surface.texts[IDC_OUTPUT_TEXT], "earlier result");

    surface.calls.clear();
    std::string out = dir.Write("out", "earlier file");
    OutputToFile(out);
    Press(IDC_BASE64_DECODE);
    EXPECT_THAT(surface.calls, ElementsAre(std::string("warn ") + kMsgBadBase64));
    EXPECT_EQ(FileContent(out), "earlier file");
}

TEST_F(DispatchTest, MissingInputStopsTheRunBeforeTheCodec) {
    InputFromFile(dir.File("missing"));
    std::string out = dir.Write("out", "kept");
    OutputToFile(out);
    Press(IDC_BASE64_DECODE);
    EXPECT_THAT(surface.calls,
                ElementsAre("warn 不能打开文件[" + dir.File("missing") + "]读！", "focus 1008"));
    EXPECT_EQ(FileContent(out), "kept");
}

TEST_F(DispatchTest, OnlyTheLowSixteenBitsOfWParamCount) {
    surface.texts[IDC_INPUT_TEXT] = kPlain;
    OnCommand(surface, (uintptr_t{0x0300} << 16) | IDC_BASE64_ENCODE, 12345);
    EXPECT_THAT(surface.calls, ElementsAre("text 1002 " + kEncoded));
}

ByteBuffer* FailingCodec(const unsigned char*, int32_t, int32_t*) {
    return nullptr;
}

// An encoder fails only when its result cannot be held; deliver nothing then.
TEST_F(DispatchTest, EncoderYieldingNothingWarnsThatTheDataIsTooLarge) {
    surface.texts[IDC_INPUT_TEXT] = "abc";
    surface.texts[IDC_OUTPUT_TEXT] = "earlier result";
    RunConversion(surface, FailingCodec, nullptr);
    EXPECT_THAT(surface.calls, ElementsAre(std::string("warn ") + kMsgTooLarge));
    EXPECT_EQ(surface.texts[IDC_OUTPUT_TEXT], "earlier result");
}

TEST_F(DispatchTest, InputModeSwitchBothWays) {
    surface.texts[IDC_INPUT_TEXT] = "typed before";
    surface.checked[IDC_INPUT_FROM_FILE] = true;
    Press(IDC_INPUT_FROM_FILE);
    surface.checked[IDC_INPUT_FROM_FILE] = false;
    Press(IDC_INPUT_FROM_FILE);
    EXPECT_THAT(surface.calls,
                ElementsAre("visible 1001 0", "visible 1008 1", "visible 1010 1", "focus 1008",
                            "visible 1001 1", "visible 1008 0", "visible 1010 0", "focus 1001"));
    EXPECT_EQ(surface.texts[IDC_INPUT_TEXT], "typed before");
}

TEST_F(DispatchTest, OutputModeSwitchBothWays) {
    surface.checked[IDC_OUTPUT_TO_FILE] = true;
    Press(IDC_OUTPUT_TO_FILE);
    surface.checked[IDC_OUTPUT_TO_FILE] = false;
    Press(IDC_OUTPUT_TO_FILE);
    EXPECT_THAT(surface.calls,
                ElementsAre("visible 1002 0", "visible 1013 1", "visible 1014 1", "focus 1013",
                            "visible 1002 1", "visible 1013 0", "visible 1014 0", "focus 1002"));
}

TEST_F(DispatchTest, NameBoxesAndUnknownIdsDoNothing) {
    surface.texts[IDC_INPUT_TEXT] = kPlain;
    for (int id : std::initializer_list<int>{IDC_INPUT_FILE, IDC_OUTPUT_FILE, IDC_INPUT_TEXT,
                                             IDC_OUTPUT_TEXT, 0, IDOK, IDCANCEL, 1016, 0xFFFF}) {
        Press(id);
        OnCommand(surface, (uintptr_t{0x0300} << 16) | static_cast<uintptr_t>(id), 0);
    }
    EXPECT_THAT(surface.calls, IsEmpty());
}

TEST_F(DispatchTest, BrowseFillsOnlyItsNameBox) {
    surface.chosenPath = "/home/user/in.txt";
    Press(IDC_INPUT_BROWSE);
    EXPECT_THAT(surface.calls, ElementsAre("choose open", "text 1008 /home/user/in.txt"));
    EXPECT_EQ(surface.chooseFilter, std::string(kAllFilesFilter, sizeof kAllFilesFilter));
    EXPECT_EQ(surface.chooseExtension, "txt");
    EXPECT_EQ(surface.chooseInitialName, "");
    EXPECT_EQ(surface.chooseCapacity, 260);

    surface.calls.clear();
    surface.chosenPath = "/home/user/out.txt";
    Press(IDC_OUTPUT_BROWSE);
    EXPECT_THAT(surface.calls, ElementsAre("choose save", "text 1013 /home/user/out.txt"));
    EXPECT_EQ(surface.chooseFilter, std::string("所有文件(*.*)\0*.*\0", sizeof kAllFilesFilter));
    EXPECT_THAT(surface.checked, IsEmpty());
}

TEST_F(DispatchTest, CancelledBrowseChangesNothing) {
    surface.texts[IDC_INPUT_FILE] = "kept-in";
    surface.texts[IDC_OUTPUT_FILE] = "kept-out";
    Press(IDC_INPUT_BROWSE);
    Press(IDC_OUTPUT_BROWSE);
    EXPECT_THAT(surface.calls, ElementsAre("choose open", "choose save"));
    EXPECT_EQ(surface.texts[IDC_INPUT_FILE], "kept-in");
    EXPECT_EQ(surface.texts[IDC_OUTPUT_FILE], "kept-out");
}

TEST_F(DispatchTest, ExitPostsCloseAndAboutRunsItsDialog) {
    surface.modalResult = 42;
    Press(IDC_EXIT);
    Press(IDC_ABOUT);
    EXPECT_THAT(surface.calls, ElementsAre("close", "modal 103"));
}

}  // namespace
}  // namespace quillet
