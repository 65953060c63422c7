// From launch to the main menu on the virtual clock: the logo's fade, the loading scene and its
// skip text, and where the logo and the screens sit on frames of every shape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "game/shell/LoadingScene.h"
#include "game/shell/LogoScene.h"
#include "game/shell/MainScene.h"
#include "tests/game/shell/shell_fixture.h"

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

constexpr uint64_t kFadeFrames = 150;     // the logo's 2.5 s
constexpr uint64_t kLoadingFrames = 150;  // "loading" runs frames 0 to 150 of its scene file

uint64_t frameCount() {
    return ke::Director::get().getFrameCount();
}

using LaunchTest = ShellTest;

TEST_F(LaunchTest, LogoFadesThenLoadingPlaysOnceThenTheMenuStartsItsMusic) {
    launch();
    ASSERT_NE(screen<LogoScene>(), nullptr);
    ke::Node* logo = harness.find("#100");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getPosition(), ke::Vec2(512, 384));
    EXPECT_EQ(logo->getAnchorPoint(), ke::Vec2(0.5f, 0.5f));

    // Touches during the fade change nothing: the logo cannot be skipped.
    harness.seconds(1.0);
    harness.tap(logo->getPosition());
    harness.tap({10, 10});
    EXPECT_EQ(count(presenting(100)), 0);
    EXPECT_NE(screen<LogoScene>(), nullptr);

    ASSERT_GT(framesUntil(presenting(100)), 0);
    EXPECT_EQ(frameCount(), kFadeFrames);
    EXPECT_NE(screen<LoadingScene>(), nullptr);

    ASSERT_GT(framesUntil(presenting(101)), 0);
    EXPECT_EQ(frameCount(), kFadeFrames + kLoadingFrames);
    ASSERT_NE(screen<MainScene>(), nullptr);
    ASSERT_FALSE(audio->getCalls().empty());
    EXPECT_EQ(audio->getCalls().back().describe(), "music sound/bg.mp3");
    EXPECT_DOUBLE_EQ(audio->getCalls().back().time, ke::Director::get().getTime());

    // "loading" played once: its end does not come round again under the menu.
    harness.seconds(3.0);
    EXPECT_EQ(count(presenting(100)), 1);
    EXPECT_EQ(count(presenting(101)), 1);
    EXPECT_THAT(host, ElementsAre("host hideBannerAd"));
}

TEST_F(LaunchTest, SkipTextShowsTheMenuAtOnce) {
    launch();
    ASSERT_GT(framesUntil(presenting(100)), 0);
    harness.seconds(0.5);

    ke::Node* skip = harness.find("TextSkip");
    ASSERT_NE(skip, nullptr);
    harness.tap(harness.centreOf(skip));
    EXPECT_EQ(count(presenting(101)), 1);
    EXPECT_NE(screen<MainScene>(), nullptr);
    EXPECT_LT(frameCount(), kFadeFrames + kLoadingFrames);

    // The loading scene is gone with its animation: no second menu when it would have ended.
    harness.seconds(3.0);
    EXPECT_EQ(count(presenting(101)), 1);
}

struct FrameCase {
    ke::Size frame;
    ke::Size design;
};

class LaunchOnFrameTest : public ShellTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(LaunchOnFrameTest, LogoAndScreensSitInTheMiddleOfTheVisibleRectangle) {
    launch(GetParam().frame);
    const ke::Size design = ke::Director::get().getDesignSize();
    EXPECT_EQ(design, GetParam().design);
    const ke::Vec2 centre(design.width / 2, design.height / 2);

    ke::Node* logo = harness.find("#100");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->getPosition(), centre);

    ASSERT_GT(framesUntil(presenting(100)), 0);
    LoadingScene* loading = screen<LoadingScene>();
    ASSERT_NE(loading, nullptr);
    ASSERT_FALSE(loading->getChildren().empty());
    EXPECT_EQ(loading->getChildren().front()->getPosition(), centre);

    ASSERT_GT(framesUntil(presenting(101)), 0);
    MainScene* menu = screen<MainScene>();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->getChildByTag(100), nullptr);
    EXPECT_EQ(menu->getChildByTag(100)->getPosition(), centre);
}

INSTANTIATE_TEST_SUITE_P(Frames, LaunchOnFrameTest,
                         ::testing::Values(FrameCase{{768, 1024}, {1024, 1366}},  // portrait: fixed width
                                           FrameCase{{2048, 1536}, {1024, 768}},  // 4:3 landscape
                                           FrameCase{{1920, 1080}, {1366, 768}},  // wide landscape
                                           FrameCase{{1000, 1000}, {1024, 1024}}  // square: fixed width
                                           ));

}  // namespace
