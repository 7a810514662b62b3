// The text that follows a decoder's message, built from a fault alone.
#include "cli/fault_message.h"

#include <gtest/gtest.h>

namespace quillet::cli {
namespace {

TEST(FaultMessageTest, GroupsDigitsInThrees) {
    const struct {
        uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {123456, "123,456"},
        {1234567, "1,234,567"},
        {18446744073709551615u, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases) EXPECT_EQ(GroupedDigits(c.value), c.text);
}

TEST(FaultMessageTest, NamesBytesAndLeavesOutAnUnknownLine) {
    DecodeFault fault;
    fault.offset = 999;
    fault.bytes[0] = '\'';
    fault.length = 1;
    const TextPosition position{7, 1000};
    EXPECT_EQ(DescribeFault("bad!", fault, &position),
              "bad! (byte 1,000, line 7, column 1,000: 0x27 ''')");
    // A file that shrank before it could be read again has no line to show.
    EXPECT_EQ(DescribeFault("bad!", fault, nullptr), "bad! (byte 1,000: 0x27 ''')");

    fault.bytes[0] = '=';
    fault.bytes[1] = 0x7F;
    fault.bytes[2] = 0xFF;
    fault.length = 3;
    EXPECT_EQ(DescribeFault("bad!", fault, nullptr), "bad! (byte 1,000: 0x3D '=' 0x7F 0xFF)");
    fault.length = 1;
    fault.atEnd = true;
    EXPECT_EQ(DescribeFault("bad!", fault, nullptr),
              "bad! (byte 1,000: 0x3D '=' at the end of the input)");
}

}  // namespace
}  // namespace quillet::cli
