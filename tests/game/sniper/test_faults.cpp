// The sniper game with damaged resources: never a crash, one log line naming the file and what it
// lacks, and the game plays on with what is there.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "game/hub/MiniGameScene.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/SceneId.h"
#include "tests/game/sniper/sniper_fixture.h"

namespace {

constexpr const char* kScene = "minigames/minigame5.csb";

class FaultsTest : public SniperTest {
  protected:
    // The shipped scene file with the lines that match pattern taken out.
    static std::string sceneWithout(const std::string& pattern) {
        return std::regex_replace(shippedText(kScene), std::regex(".*(" + pattern + ").*\\n"), "");
    }
};

TEST_F(FaultsTest, MissingHidingPlacesSendTheEnemiesToTheOthers) {
    useResources({{kScene, sceneWithout("name=\"enemy_([3-9]|1[01])\"")}});
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(harness.log().contains(
        "minigames/minigame5.csb: no hiding place enemy_3; the enemies use the others"));
    EXPECT_TRUE(harness.log().contains(
        "minigames/minigame5.csb: no hiding place enemy_11; the enemies use the others"));
    std::set<int> used;
    for (int i = 0; i < 6; ++i) {
        const int last = game->getLastSlot();
        used.insert(last);
        shootAndReload(0.5f, 0.5f);
        EXPECT_NE(game->getLastSlot(), last);
    }
    EXPECT_EQ(used, (std::set<int>{1, 2}));
}

TEST_F(FaultsTest, ASingleHidingPlaceTakesEveryEnemyInTurn) {
    useResources({{kScene, sceneWithout("name=\"enemy_([2-9]|1[01])\"")}});
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    for (int i = 0; i < 3; ++i) {
        shootAndReload(0.5f, 0.5f);
        ASSERT_NE(game->getCurrentEnemy(), nullptr);
        EXPECT_EQ(game->getLastSlot(), 1);
    }
    EXPECT_EQ(game->getKills(), 3);
}

// Without a panorama, or with no hiding place an enemy could stand in, the game would play for ever
// with nothing to shoot: it is not opened, and the player stays on the chooser.
TEST_F(FaultsTest, WithoutItsPanoramaOrAnyHidingPlaceTheGameIsNotOpened) {
    const std::string shipped = shippedText(kScene);
    const std::smatch size = [&] {
        std::smatch found;
        std::regex_search(shipped, found,
                          std::regex("name=\"background\"[^>]*width=\"(\\d+)\" height=\"(\\d+)\""));
        return found;
    }();
    ASSERT_EQ(size.size(), 3u);
    // Every place moved to the panorama's far corner, where an enemy would stand half off it.
    const std::string offThePanorama =
        std::regex_replace(shipped, std::regex("(name=\"enemy_\\d+\") x=\"\\d+\" y=\"\\d+\""),
                           "$1 x=\"" + size[1].str() + "\" y=\"" + size[2].str() + "\"");
    const struct {
        const char* what;
        std::optional<std::string> scene;
        const char* logged;
    } cases[] = {
        {"no background", sceneWithout("name=\"background\"|</image>|name=\"enemy_"),
         "minigames/minigame5.csb: no background panorama; the sniper game cannot be played"},
        {"no scene file", std::nullopt, "minigames/minigame5.csb"},
        {"no hiding place", sceneWithout("name=\"enemy_"),
         "minigames/minigame5.csb: no hiding place for the enemy; the sniper game cannot be played"},
        {"every place off the panorama", offThePanorama,
         "minigames/minigame5.csb: no hiding place for the enemy; the sniper game cannot be played"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useResources({{kScene, c.scene}});
        harness.log().clear();
        EXPECT_EQ(MiniGameFive::createScene(), nullptr);
        EXPECT_TRUE(harness.log().contains(c.logged)) << ::testing::PrintToString(harness.log().lines());

        GamePresenter::getInstance()->switchScene(SceneId::kChooser);
        harness.frames(1);
        ke::Scene* chooser = ke::Director::get().getRunningScene();
        GamePresenter::getInstance()->switchScene(SceneId::kMiniGameFive);
        harness.frames(1);
        EXPECT_EQ(ke::Director::get().getRunningScene(), chooser);
        EXPECT_NE(gametest::screen<MiniGameScene>(), nullptr);
    }
}

TEST_F(FaultsTest, WithoutTheHandsAnimationTheRifleIsReadyAgainAtOnce) {
    useResources({{kScene, sceneWithout("<animation name=\"shoot\"")}});
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    shootAt(0.5f, 0.5f);
    EXPECT_FALSE(game->isShootingNow());
    shootAt(0.5f, 0.5f);
    EXPECT_EQ(game->getKills(), 2);
}

TEST_F(FaultsTest, WithoutItsPanelsAndFeedTheGameStillEndsOnTheBoard) {
    // The panorama and its hiding places alone.
    const std::string shipped = shippedText(kScene);
    const size_t from = shipped.find("<image name=\"background\"");
    const size_t to = shipped.find("</image>");
    ASSERT_NE(to, std::string::npos);
    useResources(
        {{kScene, "<scene><node name=\"root\">" + shipped.substr(from, to + 8 - from) + "</node></scene>"},
         {"minigames/killmessagelayer.csb", std::nullopt}});
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getHpBar(), nullptr);
    EXPECT_EQ(game->getKillList(), nullptr);
    shootAndReload(0.5f, 0.8f);
    EXPECT_EQ(game->getKills(), 1);
    post(MiniGameFiveEnemy::kEventAttackHit, 20);
    harness.seconds(1);
    EXPECT_NE(game->getChildByTag(MiniGameFive::kBoardTag), nullptr);
}

}  // namespace
