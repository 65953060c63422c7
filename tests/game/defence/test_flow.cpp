// The defence game from the chooser to the results board and back: health falling in steps of 5
// with a red flash per attack, the twentieth attack ending the game on the board with its rows and
// leaderboard id, a restart that starts everything afresh with one enemy, leaving for the chooser
// and coming back to a game that holds none of the old game's enemies, and a replay from one seed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/director.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/hub/MiniGameScene.h"
#include "game/results/ScoreBoardLayer.h"
#include "game/shell/GamePresenter.h"
#include "tests/game/defence/defence_fixture.h"

namespace {

using ::testing::Contains;

class FlowTest : public DefenceTest {
  protected:
    // The game's first enemy, made to attack at once where it stands.
    static MiniGameFourEnemy* attacker() {
        if (enemies().empty()) {
            return nullptr;
        }
        MiniGameFourEnemy* enemy = enemies().front().get();
        enemy->unscheduleUpdate();
        enemy->attack();
        return enemy;
    }

    // The red flashes on the game layer.
    static std::vector<ke::Sprite*> redFlashes() {
        std::vector<ke::Sprite*> found;
        for (ke::Node* child : game()->getChildren()) {
            auto* sprite = dynamic_cast<ke::Sprite*>(child);
            if (sprite && sprite->getSpriteFrame() &&
                sprite->getSpriteFrame()->getPicture().ends_with("minigames/mg4_injured.png")) {
                found.push_back(sprite);
            }
        }
        return found;
    }
    static int flashes() { return static_cast<int>(redFlashes().size()); }

    // Lets the first enemy attack until the board is up and its buttons work; the board, or null.
    ScoreBoardLayer* loseAllHealth() {
        if (!attacker() ||
            framesUntil([] { return game()->getChildByTag(MiniGameFour::kBoardTag) != nullptr; }, 20 * 60) <
                0) {
            return nullptr;
        }
        harness.seconds(2.9);
        return dynamic_cast<ScoreBoardLayer*>(game()->getChildByTag(MiniGameFour::kBoardTag));
    }

    bool tapBoardButton(int tag) {
        const bool found =
            harness.tapNode("#" + std::to_string(MiniGameFour::kBoardTag) + "/#" + std::to_string(tag));
        harness.seconds(0.15);
        return found;
    }
};

TEST_F(FlowTest, TheChoosersDefenceEntryOpensTheGameWithItsTutorialThenTheCountdown) {
    harness.run(MiniGameScene::createScene());
    harness.frames(1);
    auto* chooser =
        dynamic_cast<MiniGameScene*>(ke::Director::get().getRunningScene()->getChildren().front());
    ASSERT_NE(chooser, nullptr);
    ke::Node* entry = chooser->getListView()->getItem(2);  // the catalogue's type 4
    ASSERT_NE(entry, nullptr);
    harness.tap(ke::testing::Harness::centreOf(entry));
    harness.frames(1);
    EXPECT_TRUE(harness.log().contains("presenting .... [107]"));
    MiniGameFour* opened = game();
    ASSERT_NE(opened, nullptr);
    ASSERT_NE(opened->getChildByTag(MiniGameFour::kTutorialTag), nullptr);
    EXPECT_EQ(opened->getChildByTag(MiniGameFour::kTutorialTag)->getLocalZOrder(), 1000);
    EXPECT_TRUE(enemies().empty());

    harness.tap(kEmptySpot);  // a tap anywhere closes the tutorial
    harness.seconds(0.15);
    EXPECT_EQ(opened->getChildByTag(MiniGameFour::kTutorialTag), nullptr);
    ASSERT_NE(opened->getChildByTag(MiniGameFour::kCountdownTag), nullptr);
    EXPECT_TRUE(enemies().empty());
    ASSERT_TRUE(finishCountdown());
    harness.frames(1);
    ASSERT_EQ(enemies().size(), 1u);
    const MiniGameFourEnemy* first = enemies().front().get();
    EXPECT_EQ(first->getPositionY(), 768 / 2 - 30);
    EXPECT_GT(first->getPositionX(), 512 - 80);
    EXPECT_LE(first->getPositionX(), 512 + 80);
    EXPECT_FALSE(opened->getIsGameOver());
}

TEST_F(FlowTest, EachAttackCostsFiveAndFlashesRedTheTwentiethEndsTheGameAndLaterOnesCountForNothing) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    auto* bar = dynamic_cast<ke::LoadingBar*>(harness.find("hp_loadingbar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 100);
    ASSERT_NE(attacker(), nullptr);
    audio->clearCalls();
    std::vector<int> health;
    for (int attack = 1; attack <= 20; ++attack) {
        const int before = game->getPlayerHp();
        ASSERT_GE(framesUntil([game, before] { return game->getPlayerHp() != before; }, 60), 0) << attack;
        health.push_back(game->getPlayerHp());
        EXPECT_EQ(bar->getPercent(), static_cast<float>(game->getPlayerHp()));
        EXPECT_EQ(flashes(), 1) << attack;
        EXPECT_EQ(effects("sound/sound23.wav"), attack);
        EXPECT_EQ(game->getIsGameOver(), attack == 20) << attack;
    }
    EXPECT_EQ(health.front(), 95);
    EXPECT_EQ(health[9], 50);
    EXPECT_EQ(health.back(), 0);
    ASSERT_NE(game->getChildByTag(MiniGameFour::kBoardTag), nullptr);

    // The enemy goes on attacking under the board; it costs nothing more.
    harness.seconds(3);
    EXPECT_EQ(game->getPlayerHp(), 0);
    EXPECT_EQ(effects("sound/sound23.wav"), 20);
    EXPECT_EQ(flashes(), 0);
    EXPECT_EQ(enemies().front()->getState(), MiniGameFourEnemy::kAttacking);
}

// An attack that lands covers the screen in red, three times its picture's size, fading out
// evenly over a fifth of a second.
TEST_F(FlowTest, AnAttacksRedFlashCoversTheScreenAndFadesOutInAFifthOfASecond) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameFour* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        ASSERT_NE(attacker(), nullptr);
        ASSERT_GE(framesUntil([] { return flashes() == 1; }, 120), 0);
        ke::Sprite* flash = redFlashes().front();
        const ke::RefPtr<ke::Sprite> watch(flash);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        EXPECT_EQ(flash->getPosition(), ke::Vec2(visible.width / 2, visible.height / 2));
        EXPECT_FLOAT_EQ(flash->getScale(), 3.0f);
        const uint8_t first = flash->getOpacity();
        harness.frames(6);
        EXPECT_NEAR(flash->getOpacity(), first - 255.0 * 6 / 12, 2);
        harness.frames(6);
        EXPECT_EQ(flash->getParent(), nullptr) << "still on the screen after 0.2 s";
    }
}

TEST_F(FlowTest, TheBoardShowsKillsHeadShotsAndScoreAboveTheGameUnderTheGamesLeaderboard) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    MiniGameFourEnemy* first = enemies().front().get();
    harness.frames(1);
    ASSERT_TRUE(shootAt(headOf(first)));  // 30 + 10
    host.clear();
    ASSERT_GE(framesUntil([] { return enemies().size() == 1 && enemies().front()->getState() == 1; }, 180),
              0);
    harness.frames(1);
    ScoreBoardLayer* board = loseAllHealth();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getTovikDelegator(), game);
    EXPECT_GT(board->getLocalZOrder(), harness.find("hand")->getParent()->getLocalZOrder());
    EXPECT_THAT(host, Contains("host analytics SCOREBOARD grp.grimlordleavemealone \"ENTER\" 40"));
    const std::tuple<const char*, const char*, const char*> rows[] = {{"name_1", "ui/txt_killed.png", "1"},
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
    // Touches reach the board, not the gun under it.
    harness.press(kEmptySpot);
    harness.seconds(0.3);
    harness.release(kEmptySpot);
    EXPECT_EQ(game->getBulletsLeft(), 29);
}

TEST_F(FlowTest, RestartEmptiesTheFeedFillsTheMagazineHealsAndBringsOneEnemy) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(attacker(), nullptr);
    // Three kills just before the end, so the feed still shows them under the board.
    ASSERT_GE(framesUntil([game] { return game->getPlayerHp() == 10; }, 20 * 60), 0);
    for (int kill = 0; kill < 3; ++kill) {
        MiniGameFourEnemy* enemy = addEnemy({200, 300}, 1.0f);
        enemy->unscheduleUpdate();
        harness.frames(1);
        ASSERT_TRUE(shootAt(headOf(enemy)));
    }
    ASSERT_GE(framesUntil([game] { return game->getIsGameOver(); }, 2 * 60), 0);
    harness.seconds(2.9);
    ASSERT_GE(game->getKillList()->getItemCount(), 2u);
    ASSERT_LT(game->getBulletsLeft(), 30);

    ASSERT_TRUE(tapBoardButton(MiniGameFour::kRestartTag));
    EXPECT_EQ(game->getChildByTag(MiniGameFour::kBoardTag), nullptr);
    ASSERT_NE(game->getChildByTag(MiniGameFour::kCountdownTag), nullptr);
    EXPECT_TRUE(enemies().empty());  // the old game's enemies are gone with the countdown
    ASSERT_TRUE(finishCountdown());
    harness.frames(1);
    EXPECT_EQ(game->getKillList()->getItemCount(), 0u);
    EXPECT_EQ(game->getBulletsLeft(), 30);
    EXPECT_EQ(text("text_bullet"), "30/30");
    EXPECT_EQ(game->getPlayerHp(), 100);
    EXPECT_EQ(dynamic_cast<ke::LoadingBar*>(harness.find("hp_loadingbar"))->getPercent(), 100);
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(game->getKills(), 0);
    EXPECT_EQ(game->getHeadShots(), 0);
    EXPECT_EQ(game->getMaxEnemies(), 1);
    EXPECT_FALSE(game->getIsGameOver());
    ASSERT_EQ(enemies().size(), 1u);
    EXPECT_EQ(enemies().front()->getState(), MiniGameFourEnemy::kWalking);
    EXPECT_EQ(enemies().front()->getLocalZOrder(), 0);
    harness.seconds(2);
    EXPECT_EQ(enemies().size(), 1u);
}

TEST_F(FlowTest, LeavingForTheChooserTakesTheGamesEnemiesOutOfTheListSoTheNextGameStartsClean) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    const ke::RefPtr<MiniGameFourEnemy> old = enemies().front();
    ASSERT_NE(loseAllHealth(), nullptr);
    ASSERT_TRUE(tapBoardButton(MiniGameFour::kLeaveTag));
    EXPECT_TRUE(harness.log().contains("presenting .... [103]"));
    EXPECT_EQ(FlowTest::game(), nullptr);
    EXPECT_TRUE(enemies().empty());

    // Back in through the router: one new enemy, none of the old game's, and its shots hit it.
    GamePresenter::getInstance()->switchScene(SceneId::kMiniGameFour);
    harness.frames(1);
    MiniGameFour* again = FlowTest::game();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(finishCountdown());
    harness.frames(1);
    ASSERT_EQ(enemies().size(), 1u);
    EXPECT_NE(enemies().front(), old);
    EXPECT_EQ(enemies().front()->getParent(), again);
    ASSERT_TRUE(shootAt(headOf(enemies().front().get())));
    EXPECT_EQ(again->getKills(), 1);
}

TEST_F(FlowTest, TheSameStartTimeReplaysTheSameGame) {
    auto playOnce = [this] {
        std::vector<std::string> seen;
        MiniGameFour* game = play();
        if (!game) {
            return seen;
        }
        for (int step = 0; step < 6; ++step) {
            harness.press({480.0f + 10 * step, 360});
            harness.seconds(1);
            harness.release({480.0f + 10 * step, 360});
            for (const auto& enemy : enemies()) {
                seen.push_back(std::to_string(enemy->getPositionX()) + "/" + std::to_string(enemy->getHp()));
            }
            seen.push_back(std::to_string(game->getScore()));
        }
        const std::vector<std::string> calls = audio->describeCalls();
        seen.insert(seen.end(), calls.begin(), calls.end());
        return seen;
    };
    const std::vector<std::string> first = playOnce();
    audio->clearCalls();
    // The clock put back to the same whole second for the second opening.
    ke::Director& director = ke::Director::get();
    director.setStartTime(kStartTime + 0.5 - (director.getTime() - kStartTime));
    const std::vector<std::string> second = playOnce();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
}

}  // namespace
