// The defence game with broken resources: each required child of its scene file taken away leaves
// the game playing without what that child carries, with one log line naming it; without the reload
// animation the reload button refills at once; without the muzzle flash the gun still fires.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/game/defence/defence_fixture.h"

namespace {

using FaultsTest = DefenceTest;

// The scene file with the node of that name renamed, so the game no longer finds it.
std::string without(const std::string& scene, const std::string& name) {
    // The quotes on both sides belong to the pattern, so cutting "hp" leaves "hp_head" and
    // "hp_loadingbar" alone. A name that isn't in the scene gives the text back unchanged.
    return std::regex_replace(scene, std::regex("name=\"" + name + "\""), "name=\"gone_" + name + "\"");
}

// Each pass opens a fresh game with one child cut, kills the first enemy with a head shot, then
// lets the next one attack until the player's hit points run out and the board appears. That takes
// the game through shooting, the kill feed and damage without the missing node.
TEST_F(FaultsTest, AMissingRequiredChildIsOneLineNamingItAndTheGameStillPlaysToTheBoard) {
    const std::string scene = shippedText("minigames/minigame4.csb");
    for (const char* child : {"hp_head", "hp", "hp_loadingbar", "hand", "kill_ListView", "panel_reload",
                              "sprite_reload", "text_bullet"}) {
        SCOPED_TRACE(child);
        const std::string cut = without(scene, child);
        // Without this check a misspelt name would leave the scene whole and the pass would prove
        // nothing.
        ASSERT_NE(cut, scene);
        useResources({{"minigames/minigame4.csb", cut}});
        MiniGameFour* game = play();
        ASSERT_NE(game, nullptr);
        const std::string named = std::string("minigames/minigame4.csb: no \"") + child + "\"";
        // The closing quote in the searched text keeps a line about "hp_head" from counting for
        // "hp".
        EXPECT_EQ(std::count_if(
                      harness.log().lines().begin(), harness.log().lines().end(),
                      [&named](const std::string& line) { return line.find(named) != std::string::npos; }),
                  1);
        ASSERT_EQ(enemies().size(), 1u);
        MiniGameFourEnemy* enemy = enemies().front().get();
        ASSERT_TRUE(shootAt(headOf(enemy)));
        EXPECT_EQ(game->getKills(), 1);
        // Once its fall ends, the enemy leaves the list and may be freed, so the pointer must not
        // be used past this point.
        enemy = nullptr;
        // The killed enemy stays listed while it falls, 15 frames of 1/12 s or about 75 game
        // frames, so the size alone doesn't show that a new one has come.
        ASSERT_GE(
            framesUntil([] { return enemies().size() == 1 && enemies().front()->getState() == 1; }, 180), 0);
        // Stops its approach and starts the attack directly, which saves the 381 frames of
        // walking.
        enemies().front()->unscheduleUpdate();
        enemies().front()->attack();
        ASSERT_GE(
            framesUntil([game] { return game->getChildByTag(MiniGameFour::kBoardTag) != nullptr; }, 20 * 60),
            0);
        EXPECT_EQ(game->getPlayerHp(), 0);
        // The count above expects exactly one line, so nothing logged in this pass may carry over
        // into the next.
        harness.log().clear();
    }
}

TEST_F(FaultsTest, WithoutItsReloadAnimationTheReloadButtonRefillsAtOnce) {
    const std::string scene = shippedText("minigames/minigame4.csb");
    // [^] also matches line breaks, which a dot would not, so a timeline spread over several lines
    // is removed whole.
    const std::string noTimeline = std::regex_replace(scene, std::regex("<timeline>[^]*</timeline>"), "");
    ASSERT_NE(noTimeline, scene);
    useResources({{"minigames/minigame4.csb", noTimeline}});
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    // The button ignores a full magazine, so one bullet has to go first: 30 to 29, then back to
    // 30.
    ASSERT_TRUE(shootAt(kEmptySpot));
    audio->clearCalls();
    ASSERT_TRUE(harness.tapNode("sprite_reload"));
    // Checked straight after the tap, with none of the usual 60 reload frames run.
    EXPECT_EQ(game->getBulletsLeft(), 30);
    EXPECT_EQ(text("text_bullet"), "30/30");
    EXPECT_EQ(effects("sound/sound03.wav"), 1);
}

TEST_F(FaultsTest, WithoutTheMuzzleFlashOrTheFeedsFileTheGunStillFiresAndKills) {
    const std::string scene = shippedText("minigames/minigame4.csb");
    useResources({{"minigames/minigame4.csb", without(scene, "fire_1")},
                  {"minigames/killmessagelayer.csb", std::nullopt}});
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(harness.log().contains("fire_1"));  // the flash is optional
    ASSERT_TRUE(shootAt(headOf(enemies().front().get())));
    EXPECT_EQ(game->getKills(), 1);
    EXPECT_EQ(game->getScore(), 40);
    // The kill and its score count even though the feed has no line to show for it.
    EXPECT_EQ(game->getKillList()->getItemCount(), 0u);
    EXPECT_TRUE(harness.log().contains("minigames/killmessagelayer.csb"));
}

TEST_F(FaultsTest, WithoutItsSheetBackgroundsWallOrSandbagsTheGameOpensAndPlaysOnABareScreen) {
    useResources({{"minigames/minigame4.plist", std::nullopt},
                  {"minigames/mg4_cover.png", std::nullopt},
                  {"minigames/mg4_sandbag.png", std::nullopt},
                  {"minigames/bg_minigame4_1.jpg", std::nullopt},
                  {"minigames/bg_minigame4_2.jpg", std::nullopt},
                  {"minigames/bg_minigame4_3.jpg", std::nullopt},
                  {"minigames/bg_minigame4_4.jpg", std::nullopt}});
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(harness.log().contains("minigames/minigame4.plist"));
    // All four backgrounds are gone and only their common prefix is checked, so the test holds
    // whichever one the game asks for.
    EXPECT_TRUE(harness.log().contains("minigames/bg_minigame4_"));
    EXPECT_TRUE(harness.log().contains("minigames/mg4_cover.png"));
    EXPECT_TRUE(harness.log().contains("minigames/mg4_sandbag.png"));
    EXPECT_EQ(game->getCover(), nullptr);
    EXPECT_EQ(harness.find("sandbags"), nullptr);
    // Enemies without pictures cannot be hit; the gun still fires and the game goes on.
    ASSERT_TRUE(shootAt(kEmptySpot));
    EXPECT_EQ(game->getBulletsLeft(), 29);
    harness.seconds(2);
    EXPECT_FALSE(game->getIsGameOver());
}

}  // namespace
