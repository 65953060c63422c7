// Hostage rescue with broken resources: one log line naming the file, and a game that still plays
// its minute and ends on the board. A scene file without its reload animation must not jam the gun;
// without the scene file's chain bar the chain still runs out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/game/hostage_rescue/hostage_rescue_fixture.h"

namespace {

using FaultsTest = HostageRescueTest;

TEST_F(FaultsTest, WithoutItsReloadAnimationTheReloadButtonRefillsAtOnce) {
    const std::string scene = shippedText("minigames/minigame1.csb");
    const std::string withoutTimeline =
        std::regex_replace(scene, std::regex("<timeline>[^]*</timeline>"), "");
    ASSERT_NE(withoutTimeline, scene);
    useResources({{"minigames/minigame1.csb", withoutTimeline}});
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    for (int shot = 0; shot < 10; ++shot) {
        harness.tap(kEmptySpot);
    }
    ASSERT_EQ(text("text_bullet"), "0/10");
    audio->clearCalls();
    ASSERT_TRUE(harness.tapNode("sprite_reload"));
    EXPECT_EQ(text("text_bullet"), "10/10");
    EXPECT_EQ(effects("sound/sound03.wav"), 1);
    harness.tap(kEmptySpot);
    EXPECT_EQ(text("text_bullet"), "9/10");
}

TEST_F(FaultsTest, WithoutItsSceneFileTheGameStillPlaysAndTheChainStillRunsOut) {
    useResources({{"minigames/minigame1.csb", std::nullopt}});
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(harness.log().contains("minigames/minigame1.csb"));
    ASSERT_EQ(game->getTargets().size(), 6u);
    ASSERT_TRUE(kill());
    EXPECT_EQ(game->getScore(), 100);
    EXPECT_EQ(game->getChain(), 1);
    // 101 waits of 0.01925 s, two frames each, from the press; the tap took the first frame.
    harness.frames(200);
    EXPECT_EQ(game->getChain(), 1);
    harness.frames(1);
    EXPECT_EQ(game->getChain(), 0);
    ASSERT_GE(framesUntil([game] { return game->getChildByTag(MiniGameOne::kBoardTag) != nullptr; }, 61 * 60),
              0);
}

TEST_F(FaultsTest, WithoutItsSpriteSheetNoTargetComeAndTheMinuteStillEndsOnTheBoard) {
    useResources({{"minigames/minigame1.plist", std::nullopt}});
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(harness.log().contains("minigames/minigame1.plist"));
    EXPECT_TRUE(game->getTargets().empty());
    EXPECT_TRUE(game->getLifeIcons().empty());
    harness.tap(kEmptySpot);
    EXPECT_EQ(text("text_bullet"), "9/10");
    ASSERT_GE(framesUntil([game] { return game->getChildByTag(MiniGameOne::kBoardTag) != nullptr; }, 61 * 60),
              0);
    EXPECT_EQ(text("text_timer"), "00:00");
}

}  // namespace
