#include "shell/common/dropped_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "front/control_ids.h"
#include "front/messages.h"
#include "front/tests/fake_surface.h"
#include "testing/temp_dir.h"

namespace quillet::testing {
namespace {

const std::string kWrongDrop = std::string("warn ") + kMsgWrongDrop;

class DroppedFileTest : public ::testing::Test {
protected:
    // Drops `path` in text mode and in from-file mode, each on a fresh dialog
    // whose input box holds "before"; returns the calls each made.
    std::vector<std::string> DropInTextMode(const std::string& path) {
        FakeSurface surface;
        surface.texts[IDC_INPUT_TEXT] = "before";
        HandleDroppedFile(surface, path);
        return surface.calls;
    }
    std::vector<std::string> DropInFileMode(const std::string& path) {
        FakeSurface surface;
        surface.checked[IDC_INPUT_FROM_FILE] = true;
        HandleDroppedFile(surface, path);
        return surface.calls;
    }

    TempDir folder;
};

TEST_F(DroppedFileTest, AFileGivesItsTextOrItsName) {
    std::string path = folder.Write("a.txt", std::string("abc\0def", 7));
    EXPECT_EQ(DropInTextMode(path),
              std::vector<std::string>{"text " + std::to_string(IDC_INPUT_TEXT) + " abc"});
    EXPECT_EQ(DropInFileMode(path),
              std::vector<std::string>{"text " + std::to_string(IDC_INPUT_FILE) + " " + path});
}

TEST_F(DroppedFileTest, WhatNamesNoFileIsTheWrongThingInEitherMode) {
    std::filesystem::create_directory(folder.File("sub"));
    const std::string cases[] = {
        folder.File("sub"),
        folder.File("gone.txt"),
        "",
        folder.Write("nul.txt", "x") + std::string(1, '\0') + "tail",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(DropInTextMode(path), std::vector<std::string>{kWrongDrop});
        EXPECT_EQ(DropInFileMode(path), std::vector<std::string>{kWrongDrop});
    }
}

// The name box holds 299 bytes and a NUL; a longer name is refused, not cut.
TEST_F(DroppedFileTest, NamesLongerThanTheNameBoxAreRefused) {
    std::string directory = folder.File(std::string(200, 'd'));
    std::filesystem::create_directory(directory);
    for (size_t length : {size_t{299}, size_t{300}}) {
        SCOPED_TRACE(length);
        std::string name(length - directory.size() - 1, 'f');
        std::string path = directory + "/" + name;
        ASSERT_EQ(path.size(), length);
        folder.Write(std::string(200, 'd') + "/" + name, "fits");
        std::vector<std::string> calls = DropInTextMode(path);
        if (length == 299) {
            EXPECT_EQ(calls,
                      std::vector<std::string>{"text " + std::to_string(IDC_INPUT_TEXT) + " fits"});
        } else {
            EXPECT_EQ(calls, std::vector<std::string>{kWrongDrop});
        }
    }
}

TEST_F(DroppedFileTest, AFileThatCannotBeReadChangesNothingAndSaysNothing) {
    std::string pipe = folder.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_TRUE(DropInTextMode(pipe).empty());
    // Its name is still taken: whether it can be read is the conversion's concern.
    EXPECT_EQ(DropInFileMode(pipe),
              std::vector<std::string>{"text " + std::to_string(IDC_INPUT_FILE) + " " + pipe});
}

}  // namespace
}  // namespace quillet::testing
