#include "shell/common/text_view/line_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

TEST(LineIndexTest, BreaksLinesAtCrLfLfAndLoneCr) {
    const struct {
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"a\r\nb", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n", {"a", ""}},
        {"\r\n\r\n", {"", "", ""}},
        {"a\r", {"a", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        LineIndex index;
        index.Build(c.text);
        std::vector<std::string> lines;
        for (size_t line = 0; line < index.Count(); ++line) {
            lines.push_back(c.text.substr(index.Start(line), index.End(line) - index.Start(line)));
            EXPECT_EQ(index.LineOf(index.Start(line)), line);
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(LineIndexTest, FindsEveryLineOfALargeTextFromItsCheckpoints) {
    // Short lines, mixed breaks, and lines far longer than a checkpoint's reach.
    std::string text;
    std::vector<size_t> starts{0};
    const char* breaks[] = {"\r\n", "\n", "\r"};
    for (size_t line = 0; line < 3000; ++line) {
        text.append(line % 500 == 7 ? 10000 : line % 13, 'x');
        text += breaks[line % 3];
        starts.push_back(text.size());
    }
    LineIndex index;
    index.Build(text);
    ASSERT_EQ(index.Count(), starts.size());
    EXPECT_EQ(index.LongestLine(), 10002u);
    for (size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(index.Start(line), starts[line]) << line;
        ASSERT_EQ(index.LineOf(starts[line]), line);
        if (line + 1 < starts.size()) {
            ASSERT_EQ(index.LineOf(starts[line + 1] - 1), line);
        }
    }
}

}  // namespace
}  // namespace quillet
