// Hostage rescue from the chooser to the results board and back: the tutorial until it is skipped
// once, the countdown, the board's rows and leaderboard id, a restart that starts everything
// afresh, leaving for the chooser, and a game that replays shot for shot from the same start time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/core/director.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/hub/MiniGameScene.h"
#include "game/hub/TutorialLayer.h"
#include "game/results/ScoreBoardLayer.h"
#include "game/shell/GamePresenter.h"
#include "game/widgets/TovikButton.h"
#include "tests/game/hostage_rescue/hostage_rescue_fixture.h"

namespace {

using ::testing::Contains;
using ::testing::Not;

// Drives the game through the screens around play: chooser, tutorial, countdown, results board,
// restart and leaving. Tests that reach the board play or open a game first, then call runOut, and
// only then tapBoardButton, because the buttons can be tapped only once the board has settled.
// Results are read from the nodes on stage, the game's counters, the presenter's log lines and the
// lines collected in host. The last test records a game as taps with frame numbers and plays them
// again to compare the state after each tap.
class FlowTest : public HostageRescueTest {
  protected:
    // Runs the clock out and waits for the board's buttons; the board, or null.
    ScoreBoardLayer* runOut() {
        // 61 * 60 is 3660 frames, one second more than the sixty-second clock needs at 60 frames a
        // second. framesUntil gives a negative number when the board never came, which becomes
        // null here.
        if (framesUntil([] { return game()->getChildByTag(MiniGameOne::kBoardTag) != nullptr; }, 61 * 60) <
            0) {
            return nullptr;
        }
        harness.seconds(2.9);
        return dynamic_cast<ScoreBoardLayer*>(game()->getChildByTag(MiniGameOne::kBoardTag));
    }

    // Taps a board button and waits for its report.
    bool tapBoardButton(int tag) {
        // Builds a path of tags, such as "#102/#" and the button's tag, so the button is looked up
        // under the board and not elsewhere in the scene.
        const bool found =
            harness.tapNode("#" + std::to_string(MiniGameOne::kBoardTag) + "/#" + std::to_string(tag));
        // The button reports with a delay, so a caller may check the outcome straight after this
        // wait. The result tells only that the button was found, not what it did.
        harness.seconds(0.15);
        return found;
    }

    static bool running(const ke::Scene* scene) { return ke::Director::get().getRunningScene() == scene; }

    static TovikButton* skipButton(const ke::Node* tutorial) {
        // Looks at direct children only and takes the first button, so a second TovikButton placed
        // ahead of the skip button in the tutorial would be returned instead.
        for (ke::Node* child : tutorial->getChildren()) {
            if (auto* button = dynamic_cast<TovikButton*>(child)) {
                return button;
            }
        }
        return nullptr;
    }
};

TEST_F(FlowTest, TheChoosersHostageRescueEntryOpensTheGameWithItsTutorial) {
    harness.run(MiniGameScene::createScene());
    // The new scene needs a frame before it is the running one and its list can be tapped; the
    // same goes for the frame after the tap below.
    harness.frames(1);
    auto* chooser =
        dynamic_cast<MiniGameScene*>(ke::Director::get().getRunningScene()->getChildren().front());
    ASSERT_NE(chooser, nullptr);
    ke::Node* entry = chooser->getListView()->getItem(0);  // the catalogue's type 1
    ASSERT_NE(entry, nullptr);
    harness.tap(ke::testing::Harness::centreOf(entry));
    harness.frames(1);
    EXPECT_TRUE(harness.log().contains("presenting .... [104]"));
    MiniGameOne* opened = game();
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(opened->getChildByTag(MiniGameOne::kTutorialTag), nullptr);
    // The countdown must wait for the tutorial to close, so the two are never expected together.
    EXPECT_EQ(opened->getChildByTag(MiniGameOne::kCountdownTag), nullptr);
}

TEST_F(FlowTest, TheTutorialComesUntilItIsSkippedOnce) {
    // Closed by a tap: the countdown follows, and the next opening shows the tutorial again.
    MiniGameOne* first = open();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->getChildByTag(MiniGameOne::kTutorialTag), nullptr);
    harness.tap(kEmptySpot);
    EXPECT_EQ(first->getChildByTag(MiniGameOne::kTutorialTag), nullptr);
    EXPECT_NE(first->getChildByTag(MiniGameOne::kCountdownTag), nullptr);
    EXPECT_EQ(text("text_timer"), "1:00");
    // Closing by a tap must leave the key unset; otherwise the second opening below would come
    // without a tutorial and have no skip button to find.
    EXPECT_FALSE(TovikManager::getInstance()->getBoolForKey(kTutorialKey, false));
    ASSERT_TRUE(finishCountdown());
    EXPECT_EQ(first->getTargets().size(), 6u);

    // Closed by its skip button: remembered.
    MiniGameOne* second = open();
    ASSERT_NE(second, nullptr);
    ke::Node* tutorial = second->getChildByTag(MiniGameOne::kTutorialTag);
    ASSERT_NE(tutorial, nullptr);
    TovikButton* skip = skipButton(tutorial);
    ASSERT_NE(skip, nullptr);
    harness.tap(ke::testing::Harness::centreOf(skip));
    // The skip button acts after a short delay, unlike the tap on an empty spot above, whose
    // effect is checked at once.
    harness.seconds(0.15);
    EXPECT_EQ(second->getChildByTag(MiniGameOne::kTutorialTag), nullptr);
    EXPECT_NE(second->getChildByTag(MiniGameOne::kCountdownTag), nullptr);
    EXPECT_TRUE(TovikManager::getInstance()->getBoolForKey(kTutorialKey, false));

    MiniGameOne* third = open();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getChildByTag(MiniGameOne::kTutorialTag), nullptr);
    EXPECT_NE(third->getChildByTag(MiniGameOne::kCountdownTag), nullptr);
}

TEST_F(FlowTest, TheBoardShowsKillsBestChainAndScoreUnderTheGamesLeaderboard) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(kill());  // 100
    ASSERT_TRUE(kill());  // 110
    // The miss breaks the chain at 2, so the next kill is worth 100 again: 100 + 110 + 100 = 310,
    // with 3 kills and a best chain of 2. Without it the best chain and the kills would be the
    // same number, and swapped rows would go unnoticed.
    harness.tap(kEmptySpot);
    ASSERT_TRUE(kill());  // 100
    // Drops the host lines gathered so far, so the ENTER line checked below can only come from
    // this board.
    host.clear();
    ScoreBoardLayer* board = runOut();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getTovikDelegator(), game);
    EXPECT_THAT(host, Contains("host analytics SCOREBOARD grp.rescuethered \"ENTER\" 310"));
    const std::tuple<const char*, const char*, const char*> rows[] = {{"name_1", "ui/txt_killed.png", "3"},
                                                                      {"name_2", "ui/txt_chain.png", "2"},
                                                                      {"name_3", "ui/txt_score.png", "310"}};
    for (size_t i = 0; i < 3; ++i) {
        const auto& [title, frame, value] = rows[i];
        SCOPED_TRACE(title);
        auto* sprite = dynamic_cast<ke::Sprite*>(harness.find("#102/" + std::string(title)));
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getSpriteFrame(), ke::SpriteFrameCache::get().getSpriteFrameByName(frame));
        // Row i pairs the title name_(i + 1) with the number score_(i + 1), both looked up under
        // the board's tag 102.
        auto* number = dynamic_cast<ke::BitmapLabel*>(harness.find("#102/score_" + std::to_string(i + 1)));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getString(), value);
    }
    // Taps reach the board, not the game under it.
    const std::string bullets = text("text_bullet");
    harness.tap(kEmptySpot);
    EXPECT_EQ(text("text_bullet"), bullets);
}

TEST_F(FlowTest, RestartClearsTheStageAtOnceAndStartsEveryCounterAfresh) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    // Two kills, a hostage and a miss move score, kills, best chain, lives and bullets off their
    // starting values, so the checks after the restart can tell a reset from a counter that never
    // changed.
    ASSERT_TRUE(kill());
    ASSERT_TRUE(kill());
    ASSERT_TRUE(shootHostage());
    harness.tap(kEmptySpot);
    ASSERT_EQ(spritesShowing(kLostLifeFrame).size(), 1u);
    ASSERT_NE(runOut(), nullptr);
    // Targets must still be standing when the clock runs out, or finding none after the restart
    // would prove nothing.
    ASSERT_FALSE(game->getTargets().empty());

    ASSERT_TRUE(tapBoardButton(MiniGameOne::kRestartTag));
    EXPECT_EQ(game->getChildByTag(MiniGameOne::kBoardTag), nullptr);
    EXPECT_NE(game->getChildByTag(MiniGameOne::kCountdownTag), nullptr);
    EXPECT_TRUE(game->getTargets().empty());
    // Checks the sprites on stage as well as the list above: a target dropped from the list could
    // still be drawn.
    EXPECT_TRUE(spritesShowing(kEnemyFrame).empty());
    EXPECT_EQ(text("text_timer"), "1:00");

    ASSERT_TRUE(finishCountdown());
    EXPECT_EQ(game->getTargets().size(), 6u);
    EXPECT_EQ(game->getLifeIcons().size(), 3u);
    for (const ke::RefPtr<ke::Sprite>& icon : game->getLifeIcons()) {
        // Three icons in the list are not enough; each must also be attached to the game,
        // including the one that stood for the lost life.
        EXPECT_EQ(icon->getParent(), game);
    }
    EXPECT_TRUE(spritesShowing(kLostLifeFrame).empty());
    EXPECT_EQ(text("text_bullet"), "10/10");
    EXPECT_EQ(game->getLives(), 3);
    EXPECT_EQ(game->getTimeLeft(), 60);
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(game->getKills(), 0);
    EXPECT_EQ(game->getChain(), 0);
    EXPECT_EQ(game->getBestChain(), 0);

    // The second game counts on its own: its board shows only what it scored.
    ASSERT_TRUE(kill());
    // Cleared so that the first game's ENTER line cannot be taken for the second's. One kill in a
    // fresh chain gives exactly 100.
    host.clear();
    ASSERT_NE(runOut(), nullptr);
    EXPECT_THAT(host, Contains("host analytics SCOREBOARD grp.rescuethered \"ENTER\" 100"));
}

TEST_F(FlowTest, HomeLeavesForTheChooser) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(runOut(), nullptr);
    // Kept only to compare its address with the running scene after leaving; it is not
    // dereferenced again.
    ke::Scene* scene = ke::Director::get().getRunningScene();
    ASSERT_TRUE(tapBoardButton(MiniGameOne::kLeaveTag));
    EXPECT_TRUE(harness.log().contains("presenting .... [103]"));
    EXPECT_FALSE(running(scene));
    ASSERT_NE(ke::Director::get().getRunningScene(), nullptr);
    EXPECT_NE(dynamic_cast<MiniGameScene*>(ke::Director::get().getRunningScene()->getChildren().front()),
              nullptr);
    EXPECT_THAT(host, Contains("host analytics SCOREBOARD grp.rescuethered \"LEAVE\" 900"));
}

// What a player's game looks like after each tap: counters and every target on stage.
struct Snapshot {
    int score, kills, chain, lives, bullets;
    std::vector<std::tuple<int, float, float>> targets;
    // The defaulted comparison is exact, floats included, and the targets must also come in the
    // same order. A replay that differs by the smallest fraction of a point counts as different.
    bool operator==(const Snapshot&) const = default;
};

TEST_F(FlowTest, TheSameStartTimeReplaysAGameShotForShot) {
    struct Tap {
        int frame;
        ke::Vec2 at;
    };
    auto snapshot = [] {
        MiniGameOne* g = game();
        Snapshot s{g->getScore(), g->getKills(), g->getChain(), g->getLives(), g->getBullets(), {}};
        for (const ke::RefPtr<ke::Sprite>& t : g->getTargets()) {
            s.targets.emplace_back(t->getTag(), t->getPositionX(), t->getPositionY());
        }
        return s;
    };

    // A first game, aimed at whatever comes; every tap written down by its frame.
    const double opened = harness.time();
    ASSERT_NE(play(), nullptr);
    std::vector<Tap> taps;
    std::vector<Snapshot> first;
    int frame = 0;
    ke::Node* reloadButton = harness.find("sprite_reload");
    ASSERT_NE(reloadButton, nullptr);
    while (taps.size() < 40) {
        // Now and then a hostage, but never the one that would end the game.
        const bool hostage = taps.size() % 7 == 3 && game()->getLives() > 1;
        const std::optional<ke::Vec2> at =
            game()->getBullets() == 0 ? ke::testing::Harness::centreOf(reloadButton)
                                      : aimAt(hostage ? MiniGameOne::kHostageTag : MiniGameOne::kEnemyTag);
        if (at) {
            // Press and release without harness.tap, which would advance a frame itself and put
            // the recorded frame numbers out of step.
            harness.press(*at);
            harness.release(*at);
            taps.push_back({frame, *at});
            first.push_back(snapshot());
        }
        harness.frames(7);
        // Counts the frames of rounds without a tap too, so each recorded number is the true
        // distance from the start of play.
        frame += 7;
    }
    // Makes sure the recording holds a real game; a run of misses would replay equally well and
    // show little.
    ASSERT_GT(first.back().kills, 20);

    // The same taps at the same frames of a game opened at the same engine time.
    auto replay = [&](double startShift) {
        // Takes the time gone by since the first opening off the start time. With 30 seconds gone
        // and no shift the start becomes kStartTime - 30, and 30 seconds on top of that give the
        // first game's moment again. A shift of 1 opens the game one second later.
        ke::Director::get().setStartTime(kStartTime + startShift - (harness.time() - opened));
        std::vector<Snapshot> again;
        if (!play()) {
            return again;
        }
        int at = 0;
        for (const Tap& tap : taps) {
            // Steps only the difference from the previous tap: for taps at frames 14 and 21 it
            // runs 14 frames, then 7.
            harness.frames(tap.frame - at);
            at = tap.frame;
            harness.press(tap.at);
            harness.release(tap.at);
            again.push_back(snapshot());
        }
        return again;
    };
    EXPECT_EQ(replay(0), first);
    const std::vector<Snapshot> later = replay(1);
    // An empty result means play() failed, and front() below needs at least one snapshot.
    ASSERT_FALSE(later.empty());
    // Compares only the targets after the first tap, where another start time must already have
    // drawn a different stage.
    EXPECT_NE(later.front().targets, first.front().targets);
}

}  // namespace
