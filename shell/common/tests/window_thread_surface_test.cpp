#include "shell/common/window_thread_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "front/control_ids.h"
#include "front/tests/fake_surface.h"

namespace quillet::testing {
namespace {

// Carries each step out on a thread of its own, as a window's thread would, and
// notes where every step ran.
class OtherThreadSurface final : public WindowThreadSurface {
public:
    using WindowThreadSurface::WindowThreadSurface;

    std::vector<std::thread::id> stepThreads;

protected:
    void RunOnWindowThread(const std::function<void()>& step) override {
        std::thread window([&] {
            stepThreads.push_back(std::this_thread::get_id());
            step();
        });
        window.join();
    }
};

TEST(WindowThreadSurfaceTest, EveryOperationRunsOnTheWindowThreadWithItsResult) {
    FakeSurface target;
    target.checked[IDC_INPUT_FROM_FILE] = true;
    target.texts[IDC_INPUT_TEXT] = "input";
    target.chosenPath = "C:\\chosen.txt";
    target.modalResult = 100;
    OtherThreadSurface surface(target);

    EXPECT_TRUE(surface.IsChecked(IDC_INPUT_FROM_FILE));
    EXPECT_FALSE(surface.IsChecked(IDC_OUTPUT_TO_FILE));
    EXPECT_EQ(surface.TextLength(IDC_INPUT_TEXT), 5);
    char buffer[8] = "";
    EXPECT_EQ(surface.GetText(IDC_INPUT_TEXT, buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "input");
    surface.SetText(IDC_OUTPUT_TEXT, "result");
    surface.SetVisible(IDC_OUTPUT_FILE, false);
    surface.Focus(IDC_OUTPUT_TEXT);
    surface.Warn("warned");
    surface.Inform("told");
    EXPECT_EQ(surface.RunModal(IDD_ABOUT), 100);
    char path[32] = "";
    EXPECT_TRUE(surface.ChooseFile(true, "a\0*.*\0", "txt", "", path, sizeof path));
    EXPECT_STREQ(path, "C:\\chosen.txt");
    surface.PostClose();

    const std::vector<std::string> expected = {
        "text " + std::to_string(IDC_OUTPUT_TEXT) + " result",
        "visible " + std::to_string(IDC_OUTPUT_FILE) + " 0",
        "focus " + std::to_string(IDC_OUTPUT_TEXT),
        "warn warned",
        "inform told",
        "modal " + std::to_string(IDD_ABOUT),
        "choose open",
        "close",
    };
    EXPECT_EQ(target.calls, expected);
    ASSERT_EQ(surface.stepThreads.size(), 12u);
    for (std::thread::id ran : surface.stepThreads) EXPECT_NE(ran, std::this_thread::get_id());
}

}  // namespace
}  // namespace quillet::testing
