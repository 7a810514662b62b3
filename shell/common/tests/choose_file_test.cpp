#include "shell/common/choose_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

namespace quillet {
namespace {

// A chooser whose dialog "confirms" the path the test sets, or cancels.
struct ScriptedChooser {
    static inline std::optional<std::string> confirmed;
    static inline std::string seenInitialName;
    static inline int seenOwner = 0;

    ScriptedChooser(bool /*open*/, int owner, const char* /*filter*/,
                    const char* /*defaultExtension*/, const char* initialFileName) {
        seenOwner = owner;
        seenInitialName = initialFileName;
    }
    bool Show() { return confirmed.has_value(); }
    const char* GetPath() const { return confirmed->c_str(); }
};

TEST(ChooseFileWith, CopiesAConfirmedPathOnlyWhenItFitsWhole) {
    const struct {
        std::optional<std::string> confirmed;
        int32_t capacity;
        bool taken;
    } cases[] = {
        {std::string("/tmp/out.txt"), 13, true},  // 12 bytes and the NUL
        {std::string("/tmp/out.txt"), 12, false},
        {std::string("/tmp/out.txt"), 0, false},
        {std::string(""), 1, true},
        {std::nullopt, 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        ScriptedChooser::confirmed = c.confirmed;
        char path[300];
        std::strcpy(path, "untouched");
        bool taken = ChooseFileWith<ScriptedChooser>(7, true, "All\0*.*\0", "txt", "initial", path,
                                                     c.capacity);
        EXPECT_EQ(taken, c.taken);
        EXPECT_EQ(std::string(path), c.taken ? *c.confirmed : "untouched");
        EXPECT_EQ(ScriptedChooser::seenOwner, 7);
        EXPECT_EQ(ScriptedChooser::seenInitialName, "initial");
    }
}

}  // namespace
}  // namespace quillet
