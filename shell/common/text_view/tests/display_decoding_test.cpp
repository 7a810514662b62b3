#include "shell/common/text_view/display_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillet {
namespace {

constexpr DisplayEncoding kUtf8 = DisplayEncoding::kUtf8;
constexpr DisplayEncoding kGb = DisplayEncoding::kGb18030;

// What the bytes show as, and the bytes each shown character stands for.
struct Shown {
    std::u16string text;
    std::vector<int> lengths;
    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& shown) {
    for (char16_t unit : shown.text) out << std::hex << static_cast<int>(unit) << ' ';
    out << "/";
    for (int length : shown.lengths) out << ' ' << length;
    return out;
}

Shown Show(std::string_view bytes, DisplayEncoding encoding) {
    Shown shown;
    for (size_t at = 0; at < bytes.size();) {
        DisplayUnit unit = DecodeDisplayUnit(bytes.substr(at), encoding);
        shown.text.append(unit.codeUnits, unit.codeUnitCount);
        shown.lengths.push_back(unit.byteLength);
        at += unit.byteLength;
    }
    return shown;
}

TEST(DisplayDecodingTest, EveryByteShowsAsACharacterOrOneStandInOfItsOwn) {
    const struct {
        std::string bytes;
        DisplayEncoding encoding;
        Shown shown;
    } cases[] = {
        {"", kUtf8, {u"", {}}},
        {"ab", kUtf8, {u"ab", {1, 1}}},
        {"\t", kGb, {u"\t", {1}}},
        {"\x01\x1F\x7F", kUtf8, {u"\u2401\u241F\u2421", {1, 1, 1}}},
        {"\xE4\xB8\xAD", kUtf8, {u"中", {3}}},
        {"\xF0\x9F\x98\x80", kUtf8, {u"\U0001F600", {4}}},
        {"\xC0\xAF", kUtf8, {u"\uFFFD\uFFFD", {1, 1}}},  // overlong
        {"\xE4\xB8", kUtf8, {u"\uFFFD\uFFFD", {1, 1}}},  // cut short
        {"\xD6\xD0\xCE\xC4", kGb, {u"中文", {2, 2}}},
        {"\xA8\xBC", kGb, {u"\u1E3F", {2}}},
        {"\xFE\x51", kGb, {u"\U00020087", {2}}},
        {"\x81\x30\x81\x30", kGb, {u"\u0080", {4}}},
        {"\x84\x31\xA4\x39", kGb, {u"\uFFFF", {4}}},
        {"\x90\x30\x81\x30", kGb, {u"\U00010000", {4}}},
        {"\xE3\x32\x9A\x35", kGb, {u"\U0010FFFF", {4}}},
        // Well formed but unassigned, and past U+10FFFF: the digits still show.
        {"\x84\x31\x82\x36", kGb, {u"\uFFFD1\uFFFD6", {1, 1, 1, 1}}},
        {"\xE3\x32\x9A\x36", kGb, {u"\uFFFD2\uFFFD6", {1, 1, 1, 1}}},
        // Lead bytes whose follower cannot continue them, and bytes that lead nothing.
        {"\xE9 \x81\x7F\x80\xFF", kGb, {u"\uFFFD \uFFFD\u2421\uFFFD\uFFFD", {1, 1, 1, 1, 1, 1}}},
        {"\x81", kGb, {u"\uFFFD", {1}}},
        {"\x81\x30\x81", kGb, {u"\uFFFD0\uFFFD", {1, 1, 1}}},
        // A Latin-1 mail line: pairs that happen to be GB18030 read as such.
        {"na\xEFve r\xE9sum\xE9 \xE0 Paris, \xE7"
         "a va",
         kGb,
         {u"na飗e r閟um\uFFFD \uFFFD Paris, 鏰 va",
          {1, 1, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 1, 1}}},
    };
    for (const auto& c : cases) EXPECT_EQ(Show(c.bytes, c.encoding), c.shown) << c.bytes;
}

TEST(DisplayDecodingTest, ValidatesUtf8Strictly) {
    const struct {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"", true},
        {"plain ASCII, more than thirty-two bytes long, to the end", true},
        {"中文", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // above U+10FFFF
        {"\xE4\xB8", false},          // cut short
        {"abcdefgh\x80", false},
        {"\xD6\xD0\xCE\xC4", false},  // GBK
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
        EXPECT_EQ(ChooseDisplayEncoding(c.bytes), c.valid ? kUtf8 : kGb) << c.bytes;
    }
}

TEST(DisplayDecodingTest, ClipboardTextKeepsBreaksAndControlsAndMarksEachBadByte) {
    const struct {
        std::string bytes;
        DisplayEncoding encoding;
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {"a\r\nb\t\x01", kUtf8, u"a\r\nb\t\x01", "a\r\nb\t\x01"},
        {"中\n\xF0\x9F\x98\x80", kUtf8, u"中\n\U0001F600", "中\n\xF0\x9F\x98\x80"},
        {"\xD6\xD0\r\n\xFF\x81 \xFE\x51", kGb, u"中\r\n\uFFFD\uFFFD \U00020087",
         "中\r\n\xEF\xBF\xBD\xEF\xBF\xBD \xF0\xA0\x82\x87"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeToUtf16(c.bytes, c.encoding), c.utf16) << c.bytes;
        EXPECT_EQ(DecodeToUtf8(c.bytes, c.encoding), c.utf8) << c.bytes;
    }
}

}  // namespace
}  // namespace quillet
