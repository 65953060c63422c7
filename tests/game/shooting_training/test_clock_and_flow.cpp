// Shooting training from the chooser to the results board and back: the tutorial until it is
// skipped once, "1:00" through the countdown, sixty ticks down to 00:00 and the end on the tick
// after, the board's three rows and leaderboard id, home and a restart that starts everything
// afresh, and the range's "move" animation running through all of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "engine/ui/timeline.h"
#include "game/hub/MiniGameScene.h"
#include "game/results/ScoreBoardLayer.h"
#include "game/shell/GamePresenter.h"
#include "game/widgets/TovikButton.h"
#include "tests/game/shooting_training/shooting_training_fixture.h"

namespace {

using ::testing::Contains;

class FlowTest : public ShootingTrainingTest {
  protected:
    // Taps a board button (once the board has shown it) and waits for its report.
    bool tapBoardButton(int tag) {
        harness.seconds(2.9);
        // A fresh player may be asked for a rating over the board first.
        if (game()->getChildByTag(MiniGameTwo::kBoardTag)->getChildByTag(ScoreBoardLayer::kRateWindowTag)) {
            harness.tapNode("#" + std::to_string(ScoreBoardLayer::kRateWindowTag) + "/#101");
            harness.seconds(0.5);
        }
        const bool found =
            harness.tapNode("#" + std::to_string(MiniGameTwo::kBoardTag) + "/#" + std::to_string(tag));
        harness.seconds(0.15);
        return found;
    }
};

TEST_F(FlowTest, TheChoosersShootingTrainingEntryOpensTheGameWithItsTutorialUntilSkippedOnce) {
    harness.run(MiniGameScene::createScene());
    harness.frames(1);
    auto* chooser =
        dynamic_cast<MiniGameScene*>(ke::Director::get().getRunningScene()->getChildren().front());
    ASSERT_NE(chooser, nullptr);
    ke::Node* entry = chooser->getListView()->getItem(1);  // the catalogue's type 2
    ASSERT_NE(entry, nullptr);
    harness.tap(ke::testing::Harness::centreOf(entry));
    harness.frames(1);
    EXPECT_TRUE(harness.log().contains("presenting .... [105]"));
    MiniGameTwo* first = game();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getChildByTag(MiniGameTwo::kTutorialTag), nullptr);
    EXPECT_EQ(first->getChildByTag(MiniGameTwo::kCountdownTag), nullptr);

    // The tutorial's skip button: remembered, and the countdown follows.
    ke::Node* tutorial = first->getChildByTag(MiniGameTwo::kTutorialTag);
    const auto skip =
        std::find_if(tutorial->getChildren().begin(), tutorial->getChildren().end(),
                     [](ke::Node* child) { return dynamic_cast<TovikButton*>(child) != nullptr; });
    ASSERT_NE(skip, tutorial->getChildren().end());
    harness.tap(ke::testing::Harness::centreOf(*skip));
    harness.seconds(0.15);
    EXPECT_EQ(first->getChildByTag(MiniGameTwo::kTutorialTag), nullptr);
    EXPECT_NE(first->getChildByTag(MiniGameTwo::kCountdownTag), nullptr);
    EXPECT_TRUE(TovikManager::getInstance()->getBoolForKey(kTutorialKey, false));

    GamePresenter::getInstance()->switchScene(SceneId::kMiniGameTwo);
    harness.frames(1);
    MiniGameTwo* second = game();
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, first);
    EXPECT_EQ(second->getChildByTag(MiniGameTwo::kTutorialTag), nullptr);
    EXPECT_NE(second->getChildByTag(MiniGameTwo::kCountdownTag), nullptr);
}

TEST_F(FlowTest, PlayShowsFiftyNineToZeroAndEndsOnTheSixtyFirstTick) {
    TovikManager::getInstance()->setBoolForKey(kTutorialKey, true);
    MiniGameTwo* game = open();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getChildByTag(MiniGameTwo::kCountdownTag), nullptr);
    EXPECT_EQ(text("text_timer"), "1:00");
    ASSERT_TRUE(finishCountdown());
    EXPECT_EQ(text("text_timer"), "1:00");

    // Every change of the clock's label, and the frame the board came on, counted from play's start.
    std::vector<std::tuple<int, std::string>> ticks;
    int boardFrame = -1;
    std::string label = text("text_timer");
    for (int frame = 1; frame <= 63 * kFramesPerSecond && boardFrame < 0; ++frame) {
        harness.frames(1);
        if (text("text_timer") != label) {
            label = text("text_timer");
            ticks.emplace_back(frame, label);
        }
        if (game->getChildByTag(MiniGameTwo::kBoardTag)) {
            boardFrame = frame;
        }
    }
    ASSERT_EQ(ticks.size(), 60u);
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        char expected[16];
        std::snprintf(expected, sizeof expected, "00:%02d", 59 - static_cast<int>(i));
        EXPECT_EQ(std::get<1>(ticks[i]), expected);
        EXPECT_EQ(std::get<0>(ticks[i]), static_cast<int>(i + 1) * kFramesPerSecond);
    }
    // The last second shows 00:00 in play; the board comes a whole second later, after 61 s.
    EXPECT_EQ(boardFrame, 61 * kFramesPerSecond);
    EXPECT_TRUE(game->isOver());
    EXPECT_EQ(text("text_timer"), "00:00");
    // Over: the gun no longer fires, and the clock has stopped.
    shoot(emptySpot());
    harness.seconds(2);
    EXPECT_EQ(game->getBullets(), 10);
    EXPECT_EQ(text("text_timer"), "00:00");
}

TEST_F(FlowTest, TheBoardShowsHitsNiceShotsAndScoreUnderTheGamesLeaderboard) {
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(hitOldest());  // at the centre: 100, a nice shot
    ASSERT_FALSE(game->getShownTargets().empty());
    shoot(pointOn(game->getShownTargets().front().get(), 0.5f, 0.5f));  // half-way to a corner: 50
    shoot(emptySpot());
    ASSERT_EQ(game->getScore(), 150);
    host.clear();
    ASSERT_NE(runOut(), nullptr);
    harness.seconds(2.9);
    auto* board = dynamic_cast<ScoreBoardLayer*>(game->getChildByTag(MiniGameTwo::kBoardTag));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getTovikDelegator(), game);
    EXPECT_THAT(host, Contains("host analytics SCOREBOARD grp.shootingtrain \"ENTER\" 150"));
    const std::tuple<const char*, const char*, const char*> rows[] = {{"name_1", "ui/txt_killed.png", "2"},
                                                                      {"name_2", "ui/txt_nice_shot.png", "1"},
                                                                      {"name_3", "ui/txt_score.png", "150"}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& [title, frame, value] = rows[i];
        SCOPED_TRACE(title);
        auto* sprite = dynamic_cast<ke::Sprite*>(harness.find("#102/" + std::string(title)));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getSpriteFrame(), ke::SpriteFrameCache::get().getSpriteFrameByName(frame));
        auto* number = dynamic_cast<ke::BitmapLabel*>(harness.find("#102/score_" + std::to_string(i + 1)));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), value);
    }
}

TEST_F(FlowTest, RestartCountsDownAgainWithTheTargetsLeftAsTheyWereThenStartsEverythingAfresh) {
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    for (int shot = 0; shot < 4; ++shot) {
        ASSERT_TRUE(hitOldest());
    }
    shoot(emptySpot());
    ASSERT_NE(runOut(), nullptr);
    const std::vector<int> atGameOver = shown();
    ASSERT_FALSE(atGameOver.empty());

    ASSERT_TRUE(tapBoardButton(MiniGameTwo::kRestartTag));
    EXPECT_EQ(game->getChildByTag(MiniGameTwo::kBoardTag), nullptr);
    EXPECT_NE(game->getChildByTag(MiniGameTwo::kCountdownTag), nullptr);
    EXPECT_EQ(text("text_timer"), "1:00");
    EXPECT_EQ(shown(), atGameOver);
    for (int number = 1; number <= 6; ++number) {
        EXPECT_EQ(target(number)->isVisible(), std::count(atGameOver.begin(), atGameOver.end(), number) == 1);
    }

    ASSERT_TRUE(finishCountdown());
    EXPECT_FALSE(game->isOver());
    EXPECT_EQ(game->getTimeLeft(), 60);
    EXPECT_EQ(game->getHits(), 0);
    EXPECT_EQ(game->getNiceShots(), 0);
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(game->getBullets(), 10);
    EXPECT_EQ(text("text_bullet"), "10/10");
    // Only the fresh draw's one or two targets stand; every other one is hidden.
    const std::vector<int> fresh = shown();
    EXPECT_GE(fresh.size(), 1u);
    EXPECT_LE(fresh.size(), 2u);
    int visible = 0;
    for (int number = 1; number <= 6; ++number) {
        visible += target(number)->isVisible() ? 1 : 0;
    }
    EXPECT_EQ(visible, static_cast<int>(fresh.size()));

    // The second game counts on its own.
    ASSERT_TRUE(hitOldest());
    host.clear();
    ASSERT_NE(runOut(), nullptr);
    EXPECT_THAT(host, Contains("host analytics SCOREBOARD grp.shootingtrain \"ENTER\" 100"));
}

TEST_F(FlowTest, HomeLeavesForTheChooser) {
    ASSERT_NE(play(), nullptr);
    ASSERT_NE(runOut(), nullptr);
    harness.log().clear();
    ASSERT_TRUE(tapBoardButton(MiniGameTwo::kLeaveTag));
    EXPECT_TRUE(harness.log().contains("presenting .... [103]"));
    ASSERT_NE(ke::Director::get().getRunningScene(), nullptr);
    EXPECT_NE(dynamic_cast<MiniGameScene*>(ke::Director::get().getRunningScene()->getChildren().front()),
              nullptr);
}

TEST_F(FlowTest, TheRangeKeepsMovingThroughTheCountdownPlayAndTheBoard) {
    TovikManager::getInstance()->setBoolForKey(kTutorialKey, true);
    ASSERT_NE(open(), nullptr);
    const ke::Timeline* timeline = game()->getMoveTimeline();
    ASSERT_NE(timeline, nullptr);
    // Whether the sliding target has moved over a quarter of a second, with "move" still playing.
    const ke::Node* sliding = harness.find("target_2");
    ASSERT_NE(sliding, nullptr);
    auto moves = [this, timeline, sliding] {
        const ke::Vec2 before = sliding->getPosition();
        harness.seconds(0.25);
        return timeline->isPlaying() && timeline->getCurrentAnimation() == "move" &&
               sliding->getPosition() != before;
    };
    ASSERT_NE(game()->getChildByTag(MiniGameTwo::kCountdownTag), nullptr);
    EXPECT_TRUE(moves());
    ASSERT_TRUE(finishCountdown());
    EXPECT_TRUE(moves());
    ASSERT_NE(runOut(), nullptr);
    EXPECT_TRUE(moves());
    // It loops: many passes in, still going.
    harness.seconds(10);
    EXPECT_TRUE(moves());
}

}  // namespace
