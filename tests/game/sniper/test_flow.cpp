// The sniper game from the chooser to the results board and back: the tutorial until it is
// skipped once, the countdown, the end at no health with the board's rows and leaderboard id, a
// restart that keeps the head-shot streak and listens to the enemies no more often than before,
// and leaving for the chooser, which drops the enemy's animations until the next game.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "engine/core/director.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/hub/MiniGameScene.h"
#include "game/results/ScoreBoardLayer.h"
#include "tests/game/sniper/sniper_fixture.h"

namespace {

using ::testing::Contains;

class FlowTest : public SniperTest {
  protected:
    // Hurts the player to the end with the enemies' hitting shots and waits for the board's buttons.
    ScoreBoardLayer* endGame() {
        post(MiniGameFiveEnemy::kEventAttackHit, 20);
        harness.seconds(2.9);
        return dynamic_cast<ScoreBoardLayer*>(game()->getChildByTag(MiniGameFive::kBoardTag));
    }

    bool tapBoardButton(int tag) {
        const bool found =
            harness.tapNode("#" + std::to_string(MiniGameFive::kBoardTag) + "/#" + std::to_string(tag));
        harness.seconds(0.15);
        return found;
    }
};

TEST_F(FlowTest, TheChoosersSniperEntryOpensTheGameWithItsTutorialThenTheCountdown) {
    harness.run(MiniGameScene::createScene());
    harness.frames(1);
    auto* chooser =
        dynamic_cast<MiniGameScene*>(ke::Director::get().getRunningScene()->getChildren().front());
    ASSERT_NE(chooser, nullptr);
    ke::Node* entry = chooser->getListView()->getItem(3);  // the catalogue's type 5
    ASSERT_NE(entry, nullptr);
    chooser->getListView()->jumpToItem(3);
    harness.tap(ke::testing::Harness::centreOf(entry));
    harness.frames(1);
    EXPECT_TRUE(harness.log().contains("presenting .... [108]"));
    MiniGameFive* opened = game();
    ASSERT_NE(opened, nullptr);
    ke::Node* tutorial = opened->getChildByTag(MiniGameFive::kTutorialTag);
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->getLocalZOrder(), 1000);
    EXPECT_EQ(opened->getChildByTag(MiniGameFive::kCountdownTag), nullptr);
    EXPECT_EQ(opened->getCurrentEnemy(), nullptr);

    harness.tap({300, 300});  // closes it for this time
    harness.frames(1);
    EXPECT_EQ(opened->getChildByTag(MiniGameFive::kTutorialTag), nullptr);
    EXPECT_NE(opened->getChildByTag(MiniGameFive::kCountdownTag), nullptr);
    ASSERT_TRUE(finishCountdown());
    EXPECT_NE(opened->getCurrentEnemy(), nullptr);
    EXPECT_EQ(opened->getPlayerHp(), 100);
}

TEST_F(FlowTest, NoHealthLeftEndsTheGameOnTheBoardWithKillsHeadShotsAndScore) {
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    shootAndReload(0.5f, 0.8f);  // 30
    shootAndReload(0.5f, 0.5f);  // 10
    ASSERT_TRUE(harness.tapNode("aim_btn"));
    host.clear();
    ScoreBoardLayer* board = endGame();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(game->isOver());
    EXPECT_FALSE(game->isScopeOn());
    EXPECT_EQ(board->getLocalZOrder(), 1000);
    EXPECT_EQ(board->getTovikDelegator(), game);
    EXPECT_THAT(host, Contains("host analytics SCOREBOARD grp.enemyinscope \"ENTER\" 40"));
    const std::tuple<const char*, const char*, const char*> rows[] = {{"name_1", "ui/txt_killed.png", "2"},
                                                                      {"name_2", "ui/txt_nice_shot.png", "1"},
                                                                      {"name_3", "ui/txt_score.png", "40"}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& [title, frame, value] = rows[i];
        SCOPED_TRACE(title);
        auto* sprite = dynamic_cast<ke::Sprite*>(harness.find("#100/" + std::string(title)));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getSpriteFrame(), ke::SpriteFrameCache::get().getSpriteFrameByName(frame));
        auto* number = dynamic_cast<ke::BitmapLabel*>(harness.find("#100/score_" + std::to_string(i + 1)));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), value);
    }
    // The last enemy keeps at it, but nothing counts any more, and the clocks have stopped.
    post(MiniGameFiveEnemy::kEventGrenadeHit, 3);
    EXPECT_EQ(game->getPlayerHp(), 0);
    EXPECT_FALSE(game->isScheduled("mg5.arrow"));
    EXPECT_FALSE(game->isScheduled("mg5.feed"));
    // Touches reach the board, not the panorama.
    const ke::Vec2 view = game->getPanorama()->getPosition();
    harness.press({400, 400});
    harness.move({500, 400});
    harness.release({500, 400});
    EXPECT_EQ(game->getPanorama()->getPosition(), view);
}

TEST_F(FlowTest, TwentyHittingShotsOrThirteenHittingGrenadesFromFullHealthEndTheGame) {
    const struct {
        const char* event;
        int damage;
        int toEnd;
    } cases[] = {{MiniGameFiveEnemy::kEventAttackHit, 5, 20}, {MiniGameFiveEnemy::kEventGrenadeHit, 8, 13}};
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    for (int round = 0; round < 3; ++round) {  // the same after every restart
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.event) + " in game " + std::to_string(round + 1));
            game->unscheduleUpdate();  // the enemy's own actions stay out of the count
            game->getCurrentEnemy()->unscheduleUpdate();
            game->getCurrentEnemy()->stopAllActions();
            post(c.event, c.toEnd - 1);
            EXPECT_EQ(game->getPlayerHp(), 100 - (c.toEnd - 1) * c.damage);
            EXPECT_FLOAT_EQ(game->getHpBar()->getPercent(), static_cast<float>(game->getPlayerHp()));
            EXPECT_FALSE(game->isOver());
            post(c.event);
            EXPECT_TRUE(game->isOver());
            harness.seconds(2.9);
            ASSERT_TRUE(tapBoardButton(MiniGameFive::kRestartTag));
            ASSERT_TRUE(finishCountdown());
            harness.frames(2);
        }
    }
    EXPECT_EQ(effects("sound/sound11.wav"), 3 * 13);
}

TEST_F(FlowTest, ARestartStartsAfreshButTheHeadShotStreakGoesOn) {
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    shootAndReload(0.5f, 0.8f);
    shootAndReload(0.5f, 0.8f);  // a streak of two
    const ke::RefPtr<MiniGameFiveEnemy> last(game->getCurrentEnemy());
    ASSERT_NE(endGame(), nullptr);
    ASSERT_TRUE(tapBoardButton(MiniGameFive::kRestartTag));
    EXPECT_EQ(game->getChildByTag(MiniGameFive::kBoardTag), nullptr);
    ASSERT_NE(game->getChildByTag(MiniGameFive::kCountdownTag), nullptr);
    EXPECT_EQ(game->getCurrentEnemy(), last.get());  // it waits in its place through the countdown
    EXPECT_NE(last->getParent(), nullptr);
    ASSERT_TRUE(finishCountdown());
    harness.frames(2);
    EXPECT_EQ(last->getParent(), nullptr);
    EXPECT_NE(game->getCurrentEnemy(), last.get());
    EXPECT_EQ(game->getPlayerHp(), 100);
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(game->getKills(), 0);
    EXPECT_EQ(game->getHeadShots(), 0);
    EXPECT_EQ(game->getKillList()->getItemCount(), 0u);
    EXPECT_FLOAT_EQ(game->getHpBar()->getPercent(), 100.0f);
    shootAndReload(0.5f, 0.8f);
    EXPECT_EQ(game->getHeadShotStreak(), 3);
    EXPECT_EQ(game->getScore(), 20 + 30);
}

// During a restart's countdown the last game's enemy still stands in its place: with its head
// under the crosshair, taps on SCOPE and FIRE neither switch the scope on nor shoot it, so no kill
// and no longer streak are carried into the new game.
TEST_F(FlowTest, ScopeAndFireDoNothingWhileARestartCountsDown) {
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    shootAndReload(0.5f, 0.8f);  // a streak of one
    ASSERT_NE(endGame(), nullptr);
    ASSERT_TRUE(tapBoardButton(MiniGameFive::kRestartTag));
    ASSERT_NE(game->getChildByTag(MiniGameFive::kCountdownTag), nullptr);
    ASSERT_NE(game->getCurrentEnemy(), nullptr);
    bringUnderCrosshair(enemyPoint(0.5f, 0.8f));
    for (const char* button : {"shoot_btn", "aim_btn"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(harness.tapNode(button));
        harness.frames(1);
        EXPECT_FALSE(game->isScopeOn());
        EXPECT_FALSE(game->isShootingNow());
        EXPECT_EQ(game->getHeadShotStreak(), 1);
    }
    // Even a press of FIRE that no finger made finds no enemy to shoot in a game that is over.
    game->shootBtnCall(nullptr);
    EXPECT_EQ(game->getHeadShotStreak(), 1);
    ASSERT_TRUE(finishCountdown());
    EXPECT_EQ(game->getKills(), 0);
    EXPECT_EQ(game->getHeadShotStreak(), 1);
}

TEST_F(FlowTest, HomeLeavesForTheChooserAndTheNextGameBuildsTheEnemysAnimationsAgain) {
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    harness.seconds(1);
    ke::Animation* attack = ke::AnimationCache::get().getAnimation(MiniGameFiveEnemy::kAnimationAttack);
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(endGame(), nullptr);
    ASSERT_TRUE(tapBoardButton(MiniGameFive::kLeaveTag));
    EXPECT_TRUE(harness.log().contains("presenting .... [103]"));
    ASSERT_NE(ke::Director::get().getRunningScene(), nullptr);
    EXPECT_NE(dynamic_cast<MiniGameScene*>(ke::Director::get().getRunningScene()->getChildren().front()),
              nullptr);
    EXPECT_EQ(ke::AnimationCache::get().getAnimation(MiniGameFiveEnemy::kAnimationAttack), nullptr);
    EXPECT_EQ(ke::AnimationCache::get().getAnimation(MiniGameFiveEnemy::kAnimationGrenade), nullptr);

    MiniGameFive* again = play();
    ASSERT_NE(again, nullptr);
    ke::Animation* rebuilt = ke::AnimationCache::get().getAnimation(MiniGameFiveEnemy::kAnimationAttack);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->getFrames().size(), 3u);
    EXPECT_EQ(again->getCurrentEnemy()->getSpriteFrame(),
              ke::SpriteFrameCache::get().getSpriteFrameByName("minigames/mg5_enemy_13.png"));
}

}  // namespace
