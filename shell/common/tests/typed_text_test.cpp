#include "shell/common/typed_text.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(TypedTextTest, EveryLineBreakBecomesCrLfAndNulBytesGo) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a\nb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"\n\r", "\r\n\r\n"},
        {"\r\r\n\n", "\r\n\r\n\r\n"},
        {std::string("a\0b", 3), "ab"},
        {"\xD6\xD0\xCE\xC4\n", "\xD6\xD0\xCE\xC4\r\n"},  // GB18030 passes untouched
    };
    for (const auto& [typed, stored] : cases) EXPECT_EQ(TypedTextBytes(typed), stored) << typed;
}

}  // namespace
}  // namespace quillet
