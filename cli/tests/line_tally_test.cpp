// Lines counted piece by piece, against a byte-by-byte count.
#include "cli/line_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace quillet::cli {
namespace {

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Lengths around the vector loop's 64-byte rounds and its 255-round stretches
// (so that all-line-end text fills every counter), in pieces of several sizes.
TEST(LineTallyTest, PlacesEveryByteLikeACountByHand) {
    std::mt19937 random(5);
    for (size_t n : {0, 1, 63, 64, 65, 16319, 16320, 16321, 40000}) {
        for (const char* kind : {"all line ends", "mixed"}) {
            std::string text(n, '\n');
            if (std::string(kind) == "mixed")
                for (char& c : text) c = random() % 5 == 0 ? '\n' : 'x';
            for (size_t piece : {size_t{1}, size_t{64}, size_t{16384}, n + 1}) {
                LineTally tally;
                for (size_t at = 0; at < n; at += piece)
                    tally.Add(Bytes(text) + at, std::min(piece, n - at));
                ASSERT_EQ(tally.counted(), n);
                uint64_t lines = 1;
                uint64_t lineStart = 0;
                for (size_t i = 0; i < n; ++i)
                    if (text[i] == '\n') ++lines, lineStart = i + 1;
                TextPosition position;
                ASSERT_TRUE(tally.Place(n, &position)) << n << " " << kind << " " << piece;
                EXPECT_EQ(position.line, lines) << n << " " << kind << " " << piece;
                EXPECT_EQ(position.column, n - lineStart + 1) << n << " " << kind << " " << piece;
            }
        }
    }
}

TEST(LineTallyTest, RefusesAByteBeforeTheLastLineEndCounted) {
    LineTally tally;
    tally.Add(Bytes("ab\ncd"), 5);
    TextPosition position;
    EXPECT_FALSE(tally.Place(2, &position));
    ASSERT_TRUE(tally.Place(3, &position));
    EXPECT_EQ(position.line, 2u);
    EXPECT_EQ(position.column, 1u);
}

}  // namespace
}  // namespace quillet::cli
