#include "shell/common/text_view/text_view_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

std::vector<size_t> Boundaries(const TextViewModel& model) {
    std::vector<size_t> offsets{0};
    while (offsets.back() < model.Bytes().size())
        offsets.push_back(model.NextBoundary(offsets.back()));
    return offsets;
}

TEST(TextViewModelTest, StepsOverWholeCharactersAndBreaksBothWays) {
    const struct {
        std::string bytes;
        std::vector<size_t> boundaries;
    } cases[] = {
        {"", {0}},
        {"ab", {0, 1, 2}},
        {"a\r\nb", {0, 1, 3, 4}},
        {"\n\r\r\n", {0, 1, 2, 4}},
        {"中\xF0\x9F\x98\x80", {0, 3, 7}},
        // GB18030: the second byte of "中" could lead a character of its own.
        {"\xD6\xD0\xD6\xD0", {0, 2, 4}},
        {"\x81\x30\x81\x30\xFF\xE9 ", {0, 4, 5, 6, 7}},
        {"\xE9\r\n\xD6", {0, 1, 3, 4}},
        // Read back from the last byte that ends a character wherever it stands.
        {"\xD6\xD0-\xD6\xD0\xD6", {0, 2, 3, 5, 6}},
        {"\xD6\x31\xD6\xD0 \x81\x30\x81\x30", {0, 1, 2, 4, 5, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        TextViewModel model;
        ASSERT_TRUE(model.SetBytes(c.bytes));
        EXPECT_EQ(Boundaries(model), c.boundaries);
        for (size_t i = 1; i < c.boundaries.size(); ++i)
            EXPECT_EQ(model.PreviousBoundary(c.boundaries[i]), c.boundaries[i - 1]);
        EXPECT_EQ(model.PreviousBoundary(0), 0u);
    }
}

TEST(TextViewModelTest, SelectionsAreByteRangesAndCopyExactly) {
    TextViewModel model;
    ASSERT_TRUE(model.SetBytes("first\r\n\xD6\xD0\xFF\nlast"));
    EXPECT_EQ(model.Encoding(), DisplayEncoding::kGb18030);
    EXPECT_FALSE(model.HasSelection());

    model.MoveCaret(2, false);
    model.MoveCaret(model.NextBoundary(5), true);
    EXPECT_EQ(model.SelectedBytes(), "rst\r\n");
    model.Select(9, 3);  // backwards
    EXPECT_EQ(model.SelectedBytes(), "st\r\n\xD6\xD0");
    EXPECT_EQ(model.SelectedText(), u"st\r\n中");
    model.SelectLine(8);
    EXPECT_EQ(model.SelectedBytes(), "\xD6\xD0\xFF\n");
    EXPECT_EQ(model.SelectedText(), u"中\uFFFD\n");
    model.SelectLine(100);
    EXPECT_EQ(model.SelectedBytes(), "last");
    model.SelectAll();
    EXPECT_EQ(model.SelectedBytes(), model.Bytes());
    model.Select(1000, 1000);
    EXPECT_EQ(model.Caret(), model.Bytes().size());

    // A copy made earlier keeps its bytes when the text changes.
    auto kept = model.SharedBytes();
    ASSERT_TRUE(model.SetBytes("new"));
    EXPECT_EQ(*kept, "first\r\n\xD6\xD0\xFF\nlast");
    EXPECT_EQ(model.Bytes(), "new");
    EXPECT_EQ(model.Encoding(), DisplayEncoding::kUtf8);
    EXPECT_EQ(model.Caret(), 0u);
}

TEST(TextViewModelTest, ShowsLongLinesUpToTheirLimit) {
    TextViewModel model;
    std::string text(TextViewModel::kLongestShownLine + 10, 'x');
    text += "\nshort";
    ASSERT_TRUE(model.SetBytes(text));
    EXPECT_EQ(model.ShownEnd(0), TextViewModel::kLongestShownLine);
    EXPECT_EQ(model.ShownEnd(1), text.size());
}

}  // namespace
}  // namespace quillet
