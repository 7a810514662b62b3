#include "shell/common/byte_document.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillet {
namespace {

// Line starts of a plain string, as an edit box breaks lines.
std::vector<size_t> LineStartsOf(const std::string& text) {
    std::vector<size_t> starts{0};
    for (size_t p = 1; p <= text.size(); ++p) {
        char before = text[p - 1];
        if (before == '\n' || (before == '\r' && (p == text.size() || text[p] != '\n')))
            starts.push_back(p);
    }
    return starts;
}

size_t LongestLineOf(const std::string& text) {
    std::vector<size_t> starts = LineStartsOf(text);
    starts.push_back(text.size());
    size_t longest = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i)
        longest = std::max(longest, starts[i + 1] - starts[i]);
    return longest;
}

// Every question the view asks, against the plain string.
void ExpectSame(const ByteDocument& document, const std::string& text) {
    ASSERT_EQ(document.Size(), text.size());
    ASSERT_EQ(document.Bytes(0, text.size()), text);
    std::vector<size_t> starts = LineStartsOf(text);
    ASSERT_EQ(document.LineCount(), starts.size());
    EXPECT_GE(document.LongestLine(), LongestLineOf(text));
    for (size_t line = 0; line < starts.size(); ++line) {
        ASSERT_EQ(document.LineStart(line), starts[line]) << "line " << line;
        size_t next = line + 1 < starts.size() ? starts[line + 1] : text.size();
        ASSERT_EQ(document.LineNext(line), next) << "line " << line;
        size_t end = next;
        if (line + 1 < starts.size()) {
            if (end > starts[line] && text[end - 1] == '\n') --end;
            if (end > starts[line] && text[end - 1] == '\r') --end;
        }
        ASSERT_EQ(document.LineEnd(line), end) << "line " << line;
    }
    // Every offset of a short text; of a long one, those around each line
    // start and every 61st between them.
    size_t line = 0;
    for (size_t offset = 0; offset <= text.size(); ++offset) {
        while (line + 1 < starts.size() && starts[line + 1] <= offset) ++line;
        bool nearStart = offset - starts[line] < 2 ||
                         (line + 1 < starts.size() && starts[line + 1] - offset < 2);
        if (text.size() > 2000 && !nearStart && offset % 61 != 0) continue;
        ASSERT_EQ(document.LineOf(offset), line) << "offset " << offset;
    }
}

// Text of `size` bytes whose breaks come with the given density, CR, LF and
// CR LF mixed, with bytes of Chinese text among the letters.
std::string RandomText(std::mt19937& random, size_t size, int breakPercent) {
    const std::string pieces[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};
    std::string text;
    std::uniform_int_distribution<int> percent(0, 99);
    while (text.size() < size) {
        if (percent(random) < breakPercent)
            text += pieces[random() % 5];
        else
            text += percent(random) < 10 ? "\xD6\xD0" : "a";
    }
    text.resize(size);
    return text;
}

TEST(ByteDocumentTest, AnEmptyDocumentHasOneEmptyLine) {
    ByteDocument document;
    ExpectSame(document, "");
    document.Reset("");
    ExpectSame(document, "");
    EXPECT_FALSE(document.CanUndo());
}

TEST(ByteDocumentTest, ItKeepsTheBytesAndLinesItWasGiven) {
    std::mt19937 random(1);
    const std::string texts[] = {
        "a",
        "\r",
        "\n",
        "\r\n",
        "\n\r",
        "\r\r\n\n",
        "abc\r\ndef\rghi\njkl\r\n",
        RandomText(random, 20000, 2),   // lines of about fifty bytes
        RandomText(random, 20000, 40),  // many empty lines
        std::string(9000, 'x') + "\r\n" + std::string(9000, 'y') + "\r",  // lines over 4 KiB
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        ByteDocument document;
        ASSERT_TRUE(document.Reset(text));
        ExpectSame(document, text);
    }
}

// A line break split or joined by an edit: the pieces on either side of CR and
// LF must agree whether they are one break or two.
TEST(ByteDocumentTest, EditsBetweenCrAndLfChangeTheLines) {
    struct Case {
        std::string text;
        size_t offset;
        size_t remove;
        std::string insert;
    };
    const Case cases[] = {
        {"a\r\nb", 2, 0, "x"},     // CR x LF: two breaks
        {"a\rx\nb", 2, 1, ""},     // CR LF again: one
        {"a\r", 2, 0, "\n"},       // CR at the end gets its LF
        {"a\nb", 1, 0, "\r"},      // CR before an LF of the old text
        {"\r\n\r\n", 1, 2, ""},    // CR of one pair and LF of the next
        {"ab\r\n", 0, 3, "\r"},    // a lone CR followed by the old LF
        {"a\r\nb", 3, 0, "\n"},    // LF after the pair
        {"a\r\nb", 1, 0, "\r\n"},  // a new pair before the old one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ByteDocument document;
        document.Reset(c.text);
        ASSERT_TRUE(document.Replace(c.offset, c.remove, c.insert));
        std::string expected = c.text;
        expected.replace(c.offset, c.remove, c.insert);
        ExpectSame(document, expected);
        document.Undo();
        ExpectSame(document, c.text);
        document.Redo();
        ExpectSame(document, expected);
    }
}

// Random edits, large and small, against a plain string, then every step
// undone and redone.
TEST(ByteDocumentTest, RandomEditsUndoAndRedoAgreeWithAPlainString) {
    std::mt19937 random(22);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        std::string text = RandomText(random, random() % 5000, 1 + round % 4 * 10);
        ByteDocument document;
        document.Reset(text);
        std::vector<std::string> history{text};
        for (int edit = 0; edit < 20; ++edit) {
            size_t offset = random() % (text.size() + 1);
            size_t remove = random() % 3 == 0 ? random() % (text.size() - offset + 1) % 200 : 0;
            size_t insertSize = random() % 8 == 0 ? 4097 + random() % 2000 : random() % 4;
            std::string insert = RandomText(random, insertSize, 20);
            bool typing = random() % 2 == 0;
            ASSERT_TRUE(document.Replace(offset, remove, insert, typing));
            text.replace(offset, remove, insert);
            ExpectSame(document, text);
            if (random() % 4 == 0) document.CloseTypingStep();
        }
        // Undo all the way back, checking each step, then redo it all.
        std::vector<std::string> seen{document.Bytes(0, document.Size())};
        while (document.CanUndo()) {
            document.Undo();
            seen.push_back(document.Bytes(0, document.Size()));
        }
        ExpectSame(document, history.front());
        for (size_t step = seen.size() - 1; step-- > 0;) {
            ASSERT_TRUE(document.CanRedo());
            document.Redo();
            ExpectSame(document, seen[step]);
        }
        EXPECT_FALSE(document.CanRedo());
    }
}

TEST(ByteDocumentTest, TypingJoinsOneUndoStepUntilTheCaretMoves) {
    ByteDocument document;
    document.Reset("hello world");
    for (char c : std::string("abc")) document.Replace(5 + (c - 'a'), 0, std::string(1, c), true);
    document.CloseTypingStep();
    document.Replace(0, 0, "X", true);
    document.Replace(1, 0, "Y", true);
    EXPECT_EQ(document.Bytes(0, 100), "XYhelloabc world");
    ByteDocument::Range back = document.Undo();
    EXPECT_EQ(document.Bytes(0, 100), "helloabc world");
    EXPECT_EQ(back.start, 0u);
    EXPECT_EQ(back.end, 0u);
    document.Undo();
    EXPECT_EQ(document.Bytes(0, 100), "hello world");
    EXPECT_FALSE(document.CanUndo());
    document.Redo();
    EXPECT_EQ(document.Bytes(0, 100), "helloabc world");
    // A new edit forgets what could have been redone.
    document.Replace(0, 5, "HELLO");
    EXPECT_FALSE(document.CanRedo());
    back = document.Undo();
    EXPECT_EQ(document.Bytes(back.start, back.end - back.start), "hello");
}

TEST(ByteDocumentTest, ResetForgetsTheHistoryAndTheEdits) {
    ByteDocument document;
    document.Reset("abc");
    document.Replace(3, 0, "d", true);
    document.Reset("xyz\r\n");
    EXPECT_FALSE(document.CanUndo());
    ExpectSame(document, "xyz\r\n");
}

// A text of many megabytes answers its questions at once: reads and line
// lookups touch a few KiB whatever the size.
TEST(ByteDocumentTest, ALargeTextEditsInPlace) {
    std::string line = std::string(74, 'm') + "\r\n";
    std::string text;
    for (int i = 0; i < 200000; ++i) text += line;
    ByteDocument document;
    document.Reset(text);
    EXPECT_EQ(document.LineCount(), 200001u);
    document.Replace(text.size() / 2, 0, "x", true);
    size_t middle = document.LineOf(text.size() / 2);
    EXPECT_EQ(middle, 100000u);
    EXPECT_EQ(document.LineNext(middle) - document.LineStart(middle), 77u);
    EXPECT_EQ(document.LineStart(150000), 150000u * 76 + 1);
    EXPECT_EQ(document.LongestLine(), 77u);
}

}  // namespace
}  // namespace quillet
