#include "shell/common/about_dialog_proc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "front/control_ids.h"

namespace quillet {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// A window that records what the procedure does to it; its opacity call records
// the opacities applied.
class FakeAboutWindow : public AboutWindow {
public:
    bool timerWorks = true;
    bool libraryPresent = true;
    bool entryPresent = true;

    uint32_t exStyle = 0;
    bool timerRunning = false;
    int timerStarts = 0;
    int timerKills = 0;
    int loads = 0;
    int frees = 0;
    bool badOpacityCall = false;
    std::vector<int> applied;
    std::vector<intptr_t> results;

    uint32_t GetExStyle() override { return exStyle; }
    void SetExStyle(uint32_t style) override { exStyle = style; }
    bool SetTimer(int id, int milliseconds) override {
        if (id != FADE_TIMER_ID || milliseconds != FADE_PERIOD_MS) {
            ADD_FAILURE() << "timer " << id << " with period " << milliseconds;
        }
        ++timerStarts;
        if (timerWorks) {
            timerRunning = true;
        }
        return timerWorks;
    }
    void KillTimer(int id) override {
        EXPECT_EQ(id, FADE_TIMER_ID);
        ++timerKills;
        timerRunning = false;
    }
    void EndDialog(intptr_t result) override { results.push_back(result); }

    LibraryHandle LoadLayeredApi() override {
        ++loads;
        return libraryPresent ? &library : nullptr;
    }
    SetLayeredAttributesFn FindLayeredAttributes(LibraryHandle module) override {
        EXPECT_EQ(module, &library);
        return entryPresent ? &RecordOpacity : nullptr;
    }
    void FreeLayeredApi(LibraryHandle module) override {
        EXPECT_EQ(module, &library);
        ++frees;
    }

private:
    static bool RecordOpacity(AboutWindow& window, uint32_t colorKey, uint8_t alpha,
                              uint32_t flags) {
        auto& self = static_cast<FakeAboutWindow&>(window);
        self.badOpacityCall |= colorKey != 0 || flags != OPACITY_BY_ALPHA;
        self.applied.push_back(alpha);
        return true;
    }

    char library = 0;
};

// The opacities from `from` down to 5, in steps of 5; none when `from` is 0.
std::vector<int> DownFrom(int from) {
    std::vector<int> values;
    for (int value = from; value > 0; value -= FADE_STEP) {
        values.push_back(value);
    }
    return values;
}

// 5, 10, ..., 255.
std::vector<int> FadeInOpacities() {
    std::vector<int> values = DownFrom(255);
    return {values.rbegin(), values.rend()};
}

class AboutFadeTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_FALSE(window.badOpacityCall); }

    bool Open() { return AboutDialogProc(window, MSG_INITDIALOG, 0, 0); }
    // The notification code in the high half does not matter.
    bool Press(int id) {
        return AboutDialogProc(window, MSG_COMMAND,
                               (uintptr_t{5} << 16) | static_cast<unsigned>(id), 0);
    }
    // Delivers `count` timer messages, as the running timer would.
    void Ticks(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(window.timerRunning) << "tick " << i + 1;
            AboutDialogProc(window, MSG_TIMER, FADE_TIMER_ID, 0);
        }
    }
    // Delivers timer messages while the timer runs and the box is open; returns
    // how many it took, that is the tick on which the timer stopped or the box
    // ended.
    int TicksUntilQuiet() {
        int ticks = 0;
        while (window.timerRunning && window.results.empty() && ticks < 1000) {
            ++ticks;
            AboutDialogProc(window, MSG_TIMER, FADE_TIMER_ID, 0);
        }
        return ticks;
    }
    // Opens the box and lets it fade in completely.
    void OpenShown() {
        Open();
        EXPECT_EQ(TicksUntilQuiet(), 52);
        window.applied.clear();
    }

    FakeAboutWindow window;
};

TEST_F(AboutFadeTest, OpeningMakesTheBoxLayeredAndTransparentThenFadesIn) {
    EXPECT_TRUE(Open());
    EXPECT_EQ(window.exStyle, LAYERED_WINDOW_STYLE);
    EXPECT_TRUE(window.timerRunning);
    EXPECT_EQ(window.loads, 1);
    EXPECT_THAT(window.applied, ElementsAre(0));
    window.applied.clear();

    EXPECT_EQ(TicksUntilQuiet(), 52);
    EXPECT_THAT(window.applied, ElementsAreArray(FadeInOpacities()));
    EXPECT_EQ(window.applied.size(), 51u);
    EXPECT_FALSE(window.timerRunning);
    EXPECT_EQ(fadeAlpha, 260);
    EXPECT_THAT(window.results, IsEmpty());
    EXPECT_EQ(window.frees, 0);
}

TEST_F(AboutFadeTest, OkOrCancelAfterTheFadeInFadesOutFrom255AndEndsOnTick52) {
    for (int id : {IDOK, IDCANCEL}) {
        SCOPED_TRACE(id);
        window = FakeAboutWindow{};
        OpenShown();
        EXPECT_TRUE(Press(id));
        EXPECT_TRUE(window.timerRunning);
        EXPECT_THAT(window.results, IsEmpty());

        EXPECT_EQ(TicksUntilQuiet(), 52);
        EXPECT_THAT(window.applied, ElementsAreArray(DownFrom(255)));
        EXPECT_THAT(window.results, ElementsAre(100));
        EXPECT_FALSE(window.timerRunning);
        EXPECT_EQ(window.frees, 1);
    }
}

TEST_F(AboutFadeTest, OkDuringTheFadeInFadesOutFromTheOpacityReached) {
    for (int alpha : {5, 100, 255}) {
        SCOPED_TRACE(alpha);
        window = FakeAboutWindow{};
        Open();
        Ticks(alpha / 5);
        ASSERT_EQ(window.applied.back(), alpha);
        window.applied.clear();

        Press(IDOK);
        EXPECT_EQ(TicksUntilQuiet(), alpha / 5);
        EXPECT_THAT(window.applied, ElementsAreArray(DownFrom(alpha - 5)));
        EXPECT_THAT(window.results, ElementsAre(100));
    }
}

TEST_F(AboutFadeTest, CloseBeforeTheFirstTickEndsOnItUnseen) {
    Open();
    Press(IDCANCEL);
    EXPECT_EQ(TicksUntilQuiet(), 1);
    EXPECT_EQ(fadeAlpha, -5);
    EXPECT_THAT(window.applied, ElementsAre(0));
    EXPECT_THAT(window.results, ElementsAre(100));
    EXPECT_EQ(window.frees, 1);
}

TEST_F(AboutFadeTest, ASecondPressOnlyRestartsThePeriod) {
    Open();
    Ticks(20);  // opacity 100
    Press(IDOK);
    Ticks(5);  // 95 .. 75
    int startsBefore = window.timerStarts;
    int killsBefore = window.timerKills;
    Press(IDCANCEL);
    EXPECT_EQ(window.timerStarts, startsBefore + 1);
    EXPECT_EQ(window.timerKills, killsBefore + 1);
    EXPECT_FALSE(fadingIn);
    window.applied.clear();

    EXPECT_EQ(TicksUntilQuiet(), 15);
    EXPECT_THAT(window.applied, ElementsAreArray(DownFrom(70)));
    EXPECT_THAT(window.results, ElementsAre(100));
    EXPECT_EQ(window.frees, 1);
}

TEST_F(AboutFadeTest, OtherCommandsAreLeftAlone) {
    Open();
    Ticks(3);
    EXPECT_FALSE(Press(1015));
    EXPECT_FALSE(AboutDialogProc(window, 0x0010 /* close */, 0, 0));
    EXPECT_TRUE(fadingIn);
    EXPECT_EQ(fadeAlpha, 15);
    EXPECT_EQ(window.timerStarts, 1);
}

TEST_F(AboutFadeTest, WithoutTheOpacityCallTheTicksCountAlikeAndNothingIsApplied) {
    struct Case {
        bool libraryPresent;
        bool entryPresent;
        int frees;
    };
    for (Case c : {Case{false, false, 0}, Case{true, false, 1}}) {
        SCOPED_TRACE(c.libraryPresent);
        window = FakeAboutWindow{};
        window.libraryPresent = c.libraryPresent;
        window.entryPresent = c.entryPresent;
        Open();
        EXPECT_EQ(setLayeredAttributes, nullptr);
        EXPECT_EQ(TicksUntilQuiet(), 52);
        Press(IDOK);
        EXPECT_EQ(TicksUntilQuiet(), 52);
        EXPECT_THAT(window.results, ElementsAre(100));
        EXPECT_THAT(window.applied, IsEmpty());
        EXPECT_EQ(window.frees, c.frees);

        window = FakeAboutWindow{};
        window.libraryPresent = c.libraryPresent;
        window.entryPresent = c.entryPresent;
        Open();
        Ticks(10);
        Press(IDOK);
        EXPECT_EQ(TicksUntilQuiet(), 10);
        EXPECT_THAT(window.results, ElementsAre(100));
        EXPECT_THAT(window.applied, IsEmpty());
    }
}

TEST_F(AboutFadeTest, WithoutATimerTheBoxShowsOpaqueAndClosesAtOnce) {
    window.timerWorks = false;
    Open();
    EXPECT_THAT(window.applied, ElementsAre(255));
    EXPECT_EQ(fadeAlpha, 260);  // as if the fade-in had run
    EXPECT_THAT(window.results, IsEmpty());
    Press(IDOK);
    EXPECT_THAT(window.results, ElementsAre(100));
    EXPECT_EQ(window.frees, 1);
}

TEST_F(AboutFadeTest, ATimerThatFailsOnlyAtCloseStillEndsTheBox) {
    Open();
    Ticks(30);
    window.timerWorks = false;
    Press(IDCANCEL);
    EXPECT_THAT(window.results, ElementsAre(100));
    EXPECT_FALSE(window.timerRunning);
    EXPECT_EQ(window.frees, 1);
}

TEST_F(AboutFadeTest, ReopeningFadesInFromZeroAgain) {
    OpenShown();
    Press(IDOK);
    TicksUntilQuiet();
    ASSERT_THAT(window.results, ElementsAre(100));

    FakeAboutWindow second;
    EXPECT_TRUE(AboutDialogProc(second, MSG_INITDIALOG, 0, 0));
    EXPECT_EQ(fadeAlpha, 0);
    EXPECT_TRUE(fadingIn);
    EXPECT_EQ(second.loads, 1);
    AboutDialogProc(second, MSG_TIMER, FADE_TIMER_ID, 0);
    EXPECT_THAT(second.applied, ElementsAre(0, 5));
}

TEST_F(AboutFadeTest, ALateTickAfterTheEndDoesNotFreeTheLibraryAgain) {
    Open();
    Press(IDOK);
    Ticks(1);
    ASSERT_THAT(window.results, ElementsAre(100));
    AboutDialogProc(window, MSG_TIMER, FADE_TIMER_ID, 0);
    EXPECT_EQ(window.frees, 1);
    EXPECT_THAT(window.applied, ElementsAre(0));
}

}  // namespace
}  // namespace quillet
