#include "codec/text_string.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace quillet {
namespace {

// The whole block as bytes: `length` characters and the NUL after them.
std::string Block(const TextString& text) {
    if (text.chars == nullptr) return "<no block>";
    return std::string(text.chars, static_cast<size_t>(text.length) + 1);
}

// A string in the state a full heap leaves behind.
void LoseBlock(TextString& text) {
    std::free(text.chars);
    text.chars = nullptr;
    text.length = 0;
}

// Switches the C library's locale for one test and puts the old one back.
class LocaleScope {
public:
    explicit LocaleScope(const char* name) : saved_(std::setlocale(LC_ALL, nullptr)) {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
    bool active() const { return active_; }

private:
    std::string saved_;
    bool active_ = false;
};

TEST(TextStringTest, NullAndEmptyTextGiveAnEmptyBlock) {
    for (const char* text : {static_cast<const char*>(nullptr), ""}) {
        TextString s(text);
        ASSERT_NE(s.chars, nullptr);
        EXPECT_EQ(s.length, 0);
        EXPECT_EQ(s.chars[0], '\0');
    }
}

TEST(TextStringTest, AssignCutsToMaxLength) {
    struct Case {
        const char* text;
        int32_t maxLength;
        std::string block;
    } cases[] = {
        {"hello", -1, std::string("hello\0", 6)}, {"hello", -100, std::string("hello\0", 6)},
        {"hello", 0, std::string("\0", 1)},       {"hello", 1, std::string("h\0", 2)},
        {"hello", 4, std::string("hell\0", 5)},   {"hello", 5, std::string("hello\0", 6)},
        {"hello", 6, std::string("hello\0", 6)},  {"hello", INT32_MAX, std::string("hello\0", 6)},
        {nullptr, 3, std::string("\0", 1)},       {"", 3, std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        TextString s("previous text");
        s.Assign(c.text, c.maxLength);
        EXPECT_EQ(Block(s), c.block) << (c.text ? c.text : "(null)") << " " << c.maxLength;
    }
}

TEST(TextStringTest, CopiesAreDeep) {
    TextString original("digest");
    TextString copy(original);
    TextString assigned("x");
    assigned = original;
    for (const TextString* s : {&copy, &assigned}) {
        EXPECT_NE(s->chars, original.chars);
        EXPECT_EQ(Block(*s), Block(original));
    }
    original.chars[0] = 'D';
    EXPECT_STREQ(copy.chars, "digest");
    EXPECT_STREQ(assigned.chars, "digest");
}

TEST(TextStringTest, SelfAssignmentKeepsTheBlock) {
    TextString s("same");
    char* block = s.chars;
    TextString& alias = s;
    s = alias;
    EXPECT_EQ(s.chars, block);
    EXPECT_EQ(Block(s), std::string("same\0", 5));
}

TEST(TextStringTest, AssignAndAppendMayReadTheirOwnBlock) {
    TextString s("hello");
    s.Assign(s.chars + 1, 3);
    EXPECT_EQ(Block(s), std::string("ell\0", 4));
    s.Append(s.chars);
    EXPECT_EQ(Block(s), std::string("ellell\0", 7));
}

TEST(TextStringTest, AppendOfNothingChangesNothing) {
    TextString s("ab");
    s.Append("");
    s.Append(nullptr);
    EXPECT_EQ(Block(s), std::string("ab\0", 3));
}

TEST(TextStringTest, SixteenTwoCharacterAppends) {
    TextString s("");
    std::string expected;
    for (int i = 0; i < 16; ++i) {
        char piece[3] = {static_cast<char>('a' + i), static_cast<char>('A' + i), '\0'};
        s.Append(piece);
        expected += piece;
    }
    EXPECT_EQ(s.length, 32);
    EXPECT_EQ(Block(s), expected + '\0');
}

TEST(TextStringTest, FormatReplacesAndFitsTheText) {
    TextString s("a much longer text than the result");
    EXPECT_EQ(s.Format("0%x", 10u), s.chars);
    EXPECT_EQ(Block(s), std::string("0a\0", 3));
    s.Format("%x", 255u);
    EXPECT_EQ(Block(s), std::string("ff\0", 3));
    s.Format("%s-%d", "grown", 42);
    EXPECT_EQ(Block(s), std::string("grown-42\0", 9));
}

// glibc's C locale has no multibyte form for U+00E9, so the format fails.
TEST(TextStringTest, FormatThatCannotBeRenderedGivesEmptyText) {
    LocaleScope locale("C");
    TextString s("old");
    const wchar_t wide[] = {0xe9, 0};
    s.Format("%ls", wide);
    EXPECT_EQ(Block(s), std::string("\0", 1));
}

TEST(TextStringTest, ReserveGrowsOnlyAndKeepsTheText) {
    TextString s("abc");
    char* grown = s.Reserve(100);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(s.length, 3);
    EXPECT_STREQ(s.chars, "abc");
    std::memset(s.chars + 4, 'z', 95);  // the whole reserved block is writable
    EXPECT_EQ(s.Reserve(2), grown);
    EXPECT_EQ(s.length, 3);
}

TEST(TextStringTest, ShrinkToFitMeasuresToTheFirstNul) {
    TextString s("abcdef");
    s.chars[2] = '\0';
    s.ShrinkToFit();
    EXPECT_EQ(Block(s), std::string("ab\0", 3));
}

TEST(TextStringTest, StringWithoutBlockCountsAsEmpty) {
    TextString s("text");
    LoseBlock(s);
    TextString copy(s);
    EXPECT_EQ(Block(copy), std::string("\0", 1));
    s.Append("xy");
    EXPECT_EQ(Block(s), std::string("xy\0", 3));

    LoseBlock(s);
    ASSERT_NE(s.Reserve(1), nullptr);
    EXPECT_EQ(Block(s), std::string("\0", 1));

    LoseBlock(s);
    s.Format("%s", "");
    EXPECT_EQ(Block(s), std::string("\0", 1));
    EXPECT_EQ(s.ShrinkToFit(), s.chars);
}

// A cut never leaves part of a multibyte character: its copied bytes become
// NUL, and `length` still counts them.
TEST(TextStringTest, AssignDoesNotSplitMultibyteCharacters) {
    LocaleScope locale("C.UTF-8");
    if (!locale.active()) GTEST_SKIP() << "no C.UTF-8 locale";
    struct Case {
        const char* text;
        int32_t maxLength;
        std::string block;
    } cases[] = {
        {"a\xc3\xa9", 2, std::string("a\0\0", 3)},                       // é cut after its lead
        {"a\xc3\xa9", 3, std::string("a\xc3\xa9\0", 4)},                 // whole
        {"a\xc3\xa9", 1, std::string("a\0", 2)},                         // cut between characters
        {"\xc3\xa9\xe2\x82\xac!", 4, std::string("\xc3\xa9\0\0\0", 5)},  // € cut after two of three
        {"\xc3\xa9\xe2\x82\xac!", 5, std::string("\xc3\xa9\xe2\x82\xac\0", 6)},
        {"\xff\xfe"
         "a",
         1, std::string("\xff\0", 2)},  // invalid bytes stand alone
        {"\xc3\xa9", -1, std::string("\xc3\xa9\0", 3)},
        {"0123456789abcdef", 15, std::string("0123456789abcde\0", 16)},
    };
    for (const Case& c : cases) {
        TextString s("");
        s.Assign(c.text, c.maxLength);
        EXPECT_EQ(Block(s), c.block) << c.text << " " << c.maxLength;
    }

    // Appending goes on from the visible text; ShrinkToFit measures again.
    TextString s("");
    s.Assign("a\xc3\xa9", 2);
    s.Append("b");
    EXPECT_EQ(s.length, 3);
    EXPECT_EQ(Block(s), std::string("ab\0\0", 4));
    s.ShrinkToFit();
    EXPECT_EQ(Block(s), std::string("ab\0", 3));
}

}  // namespace
}  // namespace quillet
