#include "front/io_routing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "front/control_ids.h"
#include "front/messages.h"
#include "front/tests/fake_surface.h"
#include "testing/special_files.h"
#include "testing/temp_dir.h"

namespace quillet {
namespace {

using ::testing::ElementsAre;
using testing::FakeSurface;
using ::testing::IsEmpty;
using testing::TempDir;

const std::string kBytesWithZeros("ab\0cd\0\0\xff", 8);

std::string CannotRead(const std::string& name) {
    return "warn 不能打开文件[" + name + "]读！";
}
std::string WriteFailed(const std::string& name) {
    return "warn 输出到文件[" + name + "]失败！";
}
std::string WriteSucceeded(const std::string& name) {
    return "inform 输出到文件[" + name + "]成功！";
}

class RoutingTest : public ::testing::Test {
protected:
    // The input as a string, or "<null>" when none was obtained.
    std::string Acquire() {
        int32_t length = -1;
        OwnedByteBuffer block(AcquireInput(surface, &length));
        if (!block) {
            EXPECT_EQ(length, 0);
            return "<null>";
        }
        EXPECT_EQ(block.get()[length], '\0') << "no NUL after the bytes";
        return std::string(reinterpret_cast<const char*>(block.get()), length);
    }

    std::string AcquireFromFile(const std::string& name) {
        surface.checked[IDC_INPUT_FROM_FILE] = true;
        surface.texts[IDC_INPUT_FILE] = name;
        return Acquire();
    }

    // Delivers `bytes` (with the NUL a ByteBuffer carries) to the named file.
    void DeliverToFile(const std::string& name, const std::string& bytes) {
        surface.checked[IDC_OUTPUT_TO_FILE] = true;
        surface.texts[IDC_OUTPUT_FILE] = name;
        Deliver(bytes);
    }

    void Deliver(const std::string& bytes) {
        DeliverOutput(surface, reinterpret_cast<const unsigned char*>(bytes.c_str()),
                      static_cast<int32_t>(bytes.size()));
    }

    std::string FileContent(const std::string& path) {
        std::string bytes;
        if (!TempDir::Read(path, &bytes)) return "<unreadable>";
        return bytes;
    }

    // A 300-byte name whose first 299 bytes name an existing file holding
    // "precious"; empty when the temporary folder's path is too long for it.
    std::string NameOneByteTooLong() {
        std::string base = dir.path() + "/";
        const size_t leafLength = 150;
        if (base.size() + leafLength + 2 > 299) return "";
        std::string folder = base + std::string(299 - leafLength - base.size() - 1, 's');
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
        std::string cut = folder + "/" + std::string(leafLength, 'f');
        EXPECT_EQ(cut.size(), 299u);
        dir.Write(cut.substr(base.size()), "precious");
        return cut + "f";
    }

    TempDir dir;
    FakeSurface surface;
};

TEST_F(RoutingTest, TypedInputIsTakenWhole) {
    surface.texts[IDC_INPUT_TEXT] = "hello, 世界";
    EXPECT_EQ(Acquire(), "hello, 世界");
    EXPECT_THAT(surface.calls, IsEmpty());
}

TEST_F(RoutingTest, EmptyInputBoxGivesAnEmptyInputNotNone) {
    EXPECT_EQ(Acquire(), "");
    EXPECT_THAT(surface.calls, IsEmpty());
}

TEST_F(RoutingTest, InputTooLargeToHoldIsRefusedWithAWarning) {
    surface.texts[IDC_INPUT_TEXT] = "abc";
    surface.reportedLength[IDC_INPUT_TEXT] = INT32_MAX;
    EXPECT_EQ(Acquire(), "<null>");
    EXPECT_THAT(surface.calls, ElementsAre(std::string("warn ") + kMsgTooLarge));
}

TEST_F(RoutingTest, FileInputIsReadWholeAndTheInputBoxIgnored) {
    surface.texts[IDC_INPUT_TEXT] = "typed";
    EXPECT_EQ(AcquireFromFile(dir.Write("in", kBytesWithZeros)), kBytesWithZeros);
    EXPECT_EQ(AcquireFromFile(dir.Write("empty", "")), "");
    EXPECT_THAT(surface.calls, IsEmpty());
}

TEST_F(RoutingTest, InputFailuresWarnAndFocusTheNameBox) {
    struct Case {
        std::string name;
        std::string warning;
    } cases[] = {
        {"", std::string("warn ") + kMsgEnterFileName},
        {dir.File("missing"), CannotRead(dir.File("missing"))},
        {dir.path(), CannotRead(dir.path())},
    };
    for (const Case& c : cases) {
        surface.calls.clear();
        EXPECT_EQ(AcquireFromFile(c.name), "<null>") << c.name;
        EXPECT_THAT(surface.calls, ElementsAre(c.warning, "focus 1008")) << c.name;
    }
}

TEST_F(RoutingTest, UnreadableInputFileWarns) {
    // Reachable, so that only the file's own permission stands in the way.
    TempDir shared(TempDir::Reach::kEveryone);
    std::string path = shared.Write("secret", "abc");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_TRUE(testing::TrueAsUnprivilegedUser([&] {
        return AcquireFromFile(path) == "<null>" &&
               surface.calls == std::vector<std::string>{CannotRead(path), "focus 1008"};
    }));
}

// A name cut to fit the buffer would name another file: never read it.
TEST_F(RoutingTest, OverlongInputNameIsRefusedNotCut) {
    std::string name = NameOneByteTooLong();
    if (name.empty()) GTEST_SKIP() << "temporary folder path too long";
    EXPECT_EQ(AcquireFromFile(name), "<null>");
    EXPECT_THAT(surface.calls, ElementsAre(CannotRead(name), "focus 1008"));
}

TEST_F(RoutingTest, TextOutputShowsTheResultUpToItsFirstZeroByte) {
    surface.texts[IDC_OUTPUT_FILE] = dir.File("unused");
    Deliver("plain");
    Deliver(std::string("ab\0cd", 5));
    Deliver("");
    EXPECT_THAT(surface.calls, ElementsAre("text 1002 plain", "text 1002 ab", "text 1002 "));
    EXPECT_EQ(surface.texts[IDC_OUTPUT_TEXT], "");
    EXPECT_EQ(FileContent(dir.File("unused")), "<unreadable>");
}

TEST_F(RoutingTest, FileOutputWritesEveryByteAndReportsSuccess) {
    surface.texts[IDC_OUTPUT_TEXT] = "before";
    std::string path = dir.Write("out", "an older and longer content");
    DeliverToFile(path, kBytesWithZeros);
    EXPECT_EQ(FileContent(path), kBytesWithZeros);
    EXPECT_THAT(surface.calls, ElementsAre(WriteSucceeded(path)));
    EXPECT_EQ(surface.texts[IDC_OUTPUT_TEXT], "before");
}

TEST_F(RoutingTest, EmptyResultCreatesOrEmptiesTheFile) {
    for (std::string path : {dir.File("new"), dir.Write("old", "previous")}) {
        surface.calls.clear();
        DeliverToFile(path, "");
        EXPECT_EQ(FileContent(path), "") << path;
        EXPECT_THAT(surface.calls, ElementsAre(WriteSucceeded(path))) << path;
    }
}

TEST_F(RoutingTest, OutputFailuresWarnAndFocusTheNameBox) {
    struct Case {
        std::string name;
        std::string warning;
    } cases[] = {
        {"", std::string("warn ") + kMsgEnterFileName},
        {dir.File("nowhere/out"), WriteFailed(dir.File("nowhere/out"))},
        {dir.path(), WriteFailed(dir.path())},
        {"/dev/full", WriteFailed("/dev/full")},
    };
    for (const Case& c : cases) {
        surface.calls.clear();
        DeliverToFile(c.name, "result");
        EXPECT_THAT(surface.calls, ElementsAre(c.warning, "focus 1013")) << c.name;
    }
}

TEST_F(RoutingTest, OverlongOutputNameIsRefusedNotCut) {
    std::string name = NameOneByteTooLong();
    if (name.empty()) GTEST_SKIP() << "temporary folder path too long";
    DeliverToFile(name, "result");
    EXPECT_THAT(surface.calls, ElementsAre(WriteFailed(name), "focus 1013"));
    EXPECT_EQ(FileContent(name.substr(0, 299)), "precious");
    EXPECT_EQ(FileContent(name), "<unreadable>");
}

// The message buffer holds 500 bytes; a name too long for it is cut there, at a
// character boundary, and the message keeps its ending.
TEST_F(RoutingTest, NameTooLongForTheMessageIsCutAtACharacter) {
    // Characters are those of the user's locale; the text here is UTF-8.
    const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    std::string han;
    for (int i = 0; i < 200; ++i) han += "中";
    // 499 bytes minus the 26 of the message's own text leave room for 473 bytes
    // of name: 157 whole characters, plus two bytes that make no character.
    std::string shown;
    for (int i = 0; i < 157; ++i) shown += "中";

    AcquireFromFile(han);
    DeliverToFile("ab" + han, "result");
    EXPECT_THAT(surface.calls, ElementsAre(CannotRead(shown), "focus 1008",
                                           WriteFailed("ab" + shown), "focus 1013"));
    EXPECT_EQ(CannotRead(shown).size() - 5, 497u);  // without "warn "
    EXPECT_EQ(WriteFailed("ab" + shown).size() - 5, 499u);
    std::setlocale(LC_ALL, savedLocale.c_str());
}

// Files whose reported size is not their content are read to their end, not
// converted as empty.
TEST_F(RoutingTest, InputFilesAreReadToTheirEnd) {
    for (const testing::SpecialInput& input : testing::kSpecialInputs) {
        testing::ExpectContentOf(input, AcquireFromFile(input.path));
        EXPECT_THAT(surface.calls, IsEmpty());
    }
}

// The window writes every special output as the shared writer does, and says so
// truthfully: success only when the file holds the result.
TEST(RoutingOutputTest, SpecialOutputs) {
    testing::RunOutputCases([](const std::string& name, const std::string& bytes,
                               testing::RunEnd end) {
        // The window converts first and writes only a whole result.
        if (end != testing::RunEnd::kWhole) return testing::WriteOutcome::kNotApplicable;
        FakeSurface surface;
        surface.checked[IDC_OUTPUT_TO_FILE] = true;
        surface.texts[IDC_OUTPUT_FILE] = name;
        DeliverOutput(surface, reinterpret_cast<const unsigned char*>(bytes.c_str()),
                      static_cast<int32_t>(bytes.size()));
        if (surface.calls == std::vector<std::string>{WriteSucceeded(name)}) {
            return testing::WriteOutcome::kSucceeded;
        }
        if (surface.calls == std::vector<std::string>{WriteFailed(name),
                                                      "focus " + std::to_string(IDC_OUTPUT_FILE)}) {
            return testing::WriteOutcome::kFailed;
        }
        return testing::WriteOutcome::kInconsistent;
    });
}

}  // namespace
}  // namespace quillet
