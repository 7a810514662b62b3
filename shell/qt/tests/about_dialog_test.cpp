#include "shell/qt/about_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "front/control_ids.h"
#include "rc/dialog_units.h"
#include "shell/qt/dialog_font.h"
#include "shell/qt/tests/main_dialog_fixture.h"

namespace quillet {
namespace {

// The About box opened from the real main dialog, with the real 20 ms timer.
class AboutBoxTest : public testing::MainDialogTest {
protected:
    // Runs `step` on the About box once it is up. Opening the box blocks until
    // it ends, so this is scheduled before. A box that outstays a test that went
    // wrong is ended, so that the test still returns.
    void WhenUp(std::function<void(AboutDialog*)> step, int triesLeft = 500) {
        QTimer::singleShot(10, [this, step = std::move(step), triesLeft]() mutable {
            auto* box = qobject_cast<AboutDialog*>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                QPointer<AboutDialog> watched = box;
                QTimer::singleShot(10000, box, [watched] {
                    ADD_FAILURE() << "the About box did not end";
                    if (watched) watched->done(-1);
                });
                QObject::connect(box, &QDialog::finished, box, [this] {
                    ++endings;
                    alphaAtEnd = fadeAlpha;
                });
                step(box);
            } else if (triesLeft == 0) {
                ADD_FAILURE() << "no About box came up";
            } else {
                WhenUp(std::move(step), triesLeft - 1);
            }
        });
    }

    // Row 1015's call: runs the box to its end and returns its result.
    intptr_t RunAbout(std::function<void(AboutDialog*)> step) {
        WhenUp(std::move(step));
        return dialog->Surface().RunModal(IDD_ABOUT);
    }

    static void WaitForFadeIn() {
        EXPECT_TRUE(QTest::qWaitFor([] { return fadeAlpha == 260; }, 5000));
    }

    int endings = 0;
    int alphaAtEnd = 1000;
};

TEST_F(AboutBoxTest, TheAboutButtonOpensTheBoxOverTheMainDialog) {
    bool seen = false;
    WhenUp([&](AboutDialog* box) {
        seen = true;
        EXPECT_EQ(box->parentWidget(), dialog.get());
        EXPECT_TRUE(box->isModal());
        EXPECT_EQ(box->windowTitle(), QStringLiteral("关于"));
        EXPECT_EQ(box->font().family(), ResolveFontFamily(QStringLiteral("宋体")));
        PixelRect client = DialogRectToPixels({0, 0, 207, 53}, BaseUnitsOf(box->font()));
        EXPECT_EQ(box->size(), QSize(client.width, client.height));

        Qt::WindowFlags flags = box->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                              Qt::WindowContextHelpButtonHint));

        auto* ok = box->findChild<QPushButton*>();
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->text(), QStringLiteral("确定"));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_TRUE(QTest::qWaitForWindowActive(box));
        EXPECT_TRUE(QTest::qWaitFor([ok] { return ok->hasFocus(); }, 2000));
        QStringList texts;
        bool hasIcon = false;
        for (QLabel* label : box->findChildren<QLabel*>()) {
            if (label->pixmap().isNull()) {
                texts << label->text();
            } else {
                hasIcon = true;
            }
        }
        EXPECT_TRUE(hasIcon);
        ASSERT_EQ(texts.size(), 2);
        EXPECT_EQ(texts[0], QStringLiteral("Quillet 1.0 版"));
        EXPECT_FALSE(texts[1].isEmpty());

        EXPECT_EQ(box->GetExStyle() & LAYERED_WINDOW_STYLE, LAYERED_WINDOW_STYLE);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    Click(IDC_ABOUT);
    EXPECT_TRUE(seen);
    EXPECT_EQ(endings, 1);
    EXPECT_TRUE(dialog->isVisible());
}

// Each way of dismissing the box only starts the fade-out; the box ends on the
// step that reaches 0, with the timer's id.
TEST_F(AboutBoxTest, OkEnterEscapeAndCloseFadeTheBoxOutBeforeItEnds) {
    struct Way {
        const char* name;
        std::function<void(AboutDialog*)> dismiss;
    };
    const Way ways[] = {
        {"OK",
         [](AboutDialog* box) {
             QTest::mouseClick(box->findChild<QPushButton*>(), Qt::LeftButton);
         }},
        {"Enter", [](AboutDialog* box) { QTest::keyClick(box, Qt::Key_Return); }},
        {"Escape", [](AboutDialog* box) { QTest::keyClick(box, Qt::Key_Escape); }},
        {"close", [](AboutDialog* box) { EXPECT_FALSE(box->close()); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        endings = 0;
        intptr_t result = RunAbout([&](AboutDialog* box) {
            WaitForFadeIn();
            way.dismiss(box);
            EXPECT_TRUE(box->isVisible());
            EXPECT_FALSE(fadingIn);
            EXPECT_EQ(endings, 0);
        });
        EXPECT_EQ(result, 100);
        EXPECT_EQ(endings, 1);
        EXPECT_EQ(alphaAtEnd, 0);
    }
}

TEST_F(AboutBoxTest, DismissingDuringTheFadeInOrTwiceEndsTheBoxOnce) {
    intptr_t result = RunAbout([&](AboutDialog* box) {
        EXPECT_TRUE(fadingIn);
        EXPECT_LT(fadeAlpha, 260);
        QTest::keyClick(box, Qt::Key_Escape);
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(box->isVisible());
    });
    EXPECT_EQ(result, 100);
    EXPECT_EQ(endings, 1);
    EXPECT_LE(alphaAtEnd, 0);
}

TEST_F(AboutBoxTest, ReopeningFadesInAgain) {
    RunAbout([](AboutDialog* box) { QTest::keyClick(box, Qt::Key_Escape); });
    RunAbout([](AboutDialog* box) {
        EXPECT_TRUE(fadingIn);
        EXPECT_LT(fadeAlpha, 260);
        QTest::keyClick(box, Qt::Key_Escape);
    });
    EXPECT_EQ(endings, 2);
}

// Where the platform can change a window's opacity the box starts transparent
// and ends the fade-in opaque; elsewhere it is opaque throughout.
TEST_F(AboutBoxTest, OpacityFollowsTheFadeWherePossible) {
    RunAbout([](AboutDialog* box) {
        if (PlatformHasWindowOpacity()) {
            EXPECT_LT(box->windowOpacity(), 1.0);
        } else {
            EXPECT_EQ(setLayeredAttributes, nullptr);
            EXPECT_EQ(box->windowOpacity(), 1.0);
        }
        WaitForFadeIn();
        EXPECT_EQ(box->windowOpacity(), 1.0);
        QTest::keyClick(box, Qt::Key_Escape);
        if (PlatformHasWindowOpacity()) {
            EXPECT_TRUE(QTest::qWaitFor([box] { return box->windowOpacity() < 0.5; }, 5000));
        }
    });
}

}  // namespace
}  // namespace quillet
