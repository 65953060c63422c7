// Hostage rescue, what a kill and a hostage hit are worth: points 100, 110, 120 ... with a floating
// number, the chain panel and its bar that drains in 101 waits (shorter as the chain grows, down to
// a floor), the three ways a chain breaks, lives lost to hostage hits with their markers, and the
// hostages nobody shoots.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/director.h"
#include "engine/ui/widgets.h"
#include "tests/game/hostage_rescue/hostage_rescue_fixture.h"

namespace {

// Plays hostage rescue through taps on a virtual clock and checks the outcome from two sides: the
// game's own counters and what stands on the screen. The first group of tests follows the chain of
// kills, from the points and the panel to the bar that times it out; the second follows lives,
// hostages and the board that ends a game. A test opens a game with play(), finds a point with
// aimAt() and taps it before letting frames pass, since targets move, fade and cover one another.
// Sprites looked at after the game may have dropped them are held in a RefPtr.
class ChainTest : public HostageRescueTest {
  protected:
    bool chainShown() const { return harness.find("panel_info") != nullptr; }

    // Kills an enemy and checks what the player sees of it: the floating number and the panel.
    void killAndExpect(int points, int chain) {
        SCOPED_TRACE("kill worth " + std::to_string(points));
        // Counted beforehand because numbers of earlier kills may still be floating. The check for
        // exactly one more relies on none of them leaving while kill() waits or reloads.
        const size_t labelsBefore = floatingPoints().size();
        // A failed ASSERT returns from this helper alone; the calling test carries on after it.
        ASSERT_TRUE(kill());
        const std::vector<ke::Label*> labels = floatingPoints();
        ASSERT_EQ(labels.size(), labelsBefore + 1);
        EXPECT_EQ(labels.back()->getString(), std::to_string(points));
        EXPECT_TRUE(chainShown());
        EXPECT_EQ(text("text_info"), std::to_string(chain));
        auto* bar = dynamic_cast<ke::LoadingBar*>(harness.find("loadingbar_info"));
        ASSERT_NE(bar, nullptr);
        // One percent of slack leaves room for a first wait that has already run out: at chain 5 a
        // wait is 0.01625 s, shorter than a frame at 60 a second.
        EXPECT_GE(bar->getPercent(), 99);
    }
};

TEST_F(ChainTest, KillPointsGrowWithTheChainAndEachBreakStartsThemAgainAt100) {
    enum class Break { kMiss, kHostage, kEmptyBar };
    const struct {
        const char* name;
        Break by;
    } cases[] = {{"miss", Break::kMiss}, {"hostage hit", Break::kHostage}, {"empty bar", Break::kEmptyBar}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new game for each case: the totals checked below count from zero.
        MiniGameOne* game = play();
        ASSERT_NE(game, nullptr);
        EXPECT_FALSE(chainShown());
        killAndExpect(100, 1);
        killAndExpect(110, 2);
        killAndExpect(120, 3);
        int chain = 3;
        // A hostage may not be on the stage yet, so the chain is carried on until one can be aimed
        // at. The expected points go on growing: the fourth kill is worth 100 + 10 * 3 = 130.
        if (c.by == Break::kHostage) {
            while (!aimAt(MiniGameOne::kHostageTag)) {
                ++chain;
                killAndExpect(100 + 10 * (chain - 1), chain);
            }
        }
        const int score = game->getScore();
        // The sum of the series: for a chain of 3 it is 300 + 10 * 3 * 2 / 2 = 330, that is 100 +
        // 110 + 120.
        EXPECT_EQ(score, 100 * chain + 10 * chain * (chain - 1) / 2);
        switch (c.by) {
            case Break::kMiss:
                harness.tap(kEmptySpot);
                break;
            case Break::kHostage:
                ASSERT_EQ(game->getChain(), chain);
                harness.tap(*aimAt(MiniGameOne::kHostageTag));
                break;
            case Break::kEmptyBar:
                // A chain of 3 waits 0.01775 s per percent, which is two frames at 60 a second, so
                // 101 waits take 202 frames and fit the limit of 400.
                ASSERT_GE(framesUntil([this] { return !chainShown(); }, 400), 0);
                break;
        }
        EXPECT_FALSE(chainShown());
        EXPECT_EQ(game->getChain(), 0);
        killAndExpect(100, 1);
        // Breaking the chain takes no points away: the score goes on from where it stood, and
        // kills keep counting, while the best chain stays at the broken one because the new one is
        // only 1 long.
        EXPECT_EQ(game->getScore(), score + 100);
        EXPECT_EQ(game->getKills(), chain + 1);
        EXPECT_EQ(game->getBestChain(), chain);
    }
}

TEST_F(ChainTest, TheFloatingNumberRisesFromTheEnemyAndTheChainNumberPops) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    // Null before the first kill, as the panel is not up yet; the lookup is repeated after the
    // press. The second kill follows half a second later, well before the first bar runs out, so
    // the same label serves both.
    auto* chainNumber = dynamic_cast<ke::Label*>(harness.find("text_info"));
    for (const int kill : {1, 2}) {
        SCOPED_TRACE(kill);
        const std::optional<ke::Vec2> at = aimAt(MiniGameOne::kEnemyTag);
        ASSERT_TRUE(at);
        ke::Touch touch;
        touch.location = *at;
        // Read before the press, because a hit enemy starts to jump away from this place.
        const ke::Vec2 enemyAt = game->getTouchedTarget(&touch)->getPosition();
        // The press is held and no frame is run until the loop below, so the number and the label
        // are seen at their starting values.
        harness.press(*at);
        ASSERT_EQ(floatingPoints().size(), 1u);
        ke::Label* points = floatingPoints().front();
        EXPECT_EQ(points->getPosition(), enemyAt);
        EXPECT_EQ(points->getFontSize(), 28);
        EXPECT_EQ(points->getFontFile(), "fonts/lintsec_.ttf");
        if (!chainNumber) {
            chainNumber = dynamic_cast<ke::Label*>(harness.find("text_info"));
        }
        ASSERT_NE(chainNumber, nullptr);
        EXPECT_EQ(chainNumber->getString(), std::to_string(kill));
        // This holds for the second kill too, although the first left the label at twice its size:
        // each kill starts the pop again from 1.
        EXPECT_FLOAT_EQ(chainNumber->getScale(), 1.0f);
        // The number grows to twice its size, shooting past it on the way (back-out).
        float largest = 0;
        for (int frame = 0; frame < 30; ++frame) {
            harness.frames(1);
            largest = std::max(largest, chainNumber->getScale());
            // Frame 14 is the fifteenth one run, a quarter of a second after the hit.
            if (frame == 14) {
                EXPECT_NEAR(points->getPositionY(), enemyAt.y + 10, 1e-3);
            }
        }
        EXPECT_GT(largest, 2.0f);
        EXPECT_FLOAT_EQ(chainNumber->getScale(), 2.0f);
        EXPECT_TRUE(floatingPoints().empty());
        harness.release(*at);
    }
}

// With frames of a thousandth of a second a wait of d takes exactly ceil(d / 0.001) frames:
// d = (2.0 - 0.075 * chain) / 100 s, and never under 0.005 s.
TEST_F(ChainTest, TheBarDrainsIn101WaitsThatShortenWithTheChainDownToAFloor) {
    // By the formula: chain 1 gives 0.01925 s, so 20 frames; chain 10 gives 0.0125 s, so 13; chain
    // 20 gives exactly the floor of 0.005 s, so 5; chain 24 would give 0.002 s and is held at the
    // floor.
    const struct {
        int chain;
        int framesPerWait;
    } cases[] = {{1, 20}, {10, 13}, {20, 5}, {24, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chain);
        // The case before left the clock at a thousandth of a second per frame, which would make
        // the frame limits of the helpers far too short.
        ke::Director::get().setAnimationInterval(1.0f / 60);
        MiniGameOne* game = play();
        ASSERT_NE(game, nullptr);
        // A stage of hostages alone would starve the chain until they fade: they are taken off
        // at once, and the next tick brings a batch that starts with an enemy.
        auto clearHostagesIfNoEnemy = [game] {
            if (aimAt(MiniGameOne::kEnemyTag)) {
                return;
            }
            // A copy, since onHostageRemoved() takes entries out of the game's own list while this
            // loop runs.
            std::vector<ke::RefPtr<ke::Sprite>> targets = game->getTargets();
            for (const ke::RefPtr<ke::Sprite>& target : targets) {
                if (target->getTag() == MiniGameOne::kHostageTag) {
                    game->onHostageRemoved(target.get());
                }
            }
        };
        // Makes all the kills but the last, which is timed separately below.
        for (int k = 1; k < c.chain; ++k) {
            // kill() would reload by itself, but only after the stage had been checked. Reloading
            // first means the check sees the stage the shot is fired at. The 48 frames of a reload
            // fit within the bar's life, which is at least 101 frames at 60 a second.
            if (game->getBullets() == 0) {
                ASSERT_TRUE(reload());
            }
            clearHostagesIfNoEnemy();
            ASSERT_TRUE(kill());
            ASSERT_EQ(game->getChain(), k);
        }
        if (game->getBullets() == 0) {
            ASSERT_TRUE(reload());
        }
        clearHostagesIfNoEnemy();
        ASSERT_GE(framesUntil([] { return aimAt(MiniGameOne::kEnemyTag).has_value(); }, 61), 0);
        const ke::Vec2 at = *aimAt(MiniGameOne::kEnemyTag);
        // Switched only once an enemy is in sight, so that the search runs on ordinary frames and
        // the whole draining on short ones.
        ke::Director::get().setAnimationInterval(0.001f);
        harness.press(at);
        ASSERT_EQ(game->getChain(), c.chain);
        auto* bar = dynamic_cast<ke::LoadingBar*>(harness.find("loadingbar_info"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getPercent(), 100);
        // Stops one frame short of the first wait's end; the next frame must bring the first drop.
        // For chain 1 that is 19 frames at 100 and the twentieth at 99.
        harness.frames(c.framesPerWait - 1);
        EXPECT_EQ(bar->getPercent(), 100);
        harness.frames(1);
        EXPECT_EQ(bar->getPercent(), 99);
        harness.release(at);
        // Ninety-nine more waits empty the bar, but the panel outlives them by one: the 101st wait
        // is what breaks the chain. For chain 1 that makes 2020 frames in all.
        harness.frames(99 * c.framesPerWait);
        EXPECT_EQ(bar->getPercent(), 0);
        EXPECT_TRUE(chainShown());
        harness.frames(c.framesPerWait - 1);
        EXPECT_TRUE(chainShown());
        harness.frames(1);
        EXPECT_FALSE(chainShown());
        EXPECT_EQ(game->getChain(), 0);
    }
}

using LivesTest = HostageRescueTest;

// A hit hostage stays among the targets until its animation ends, so a second tap on the same spot
// counts in full.
TEST_F(LivesTest, AHostageHitTwiceBeforeItsHitAnimationEndsCostsTwoLives) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(game->getLifeIcons().size(), 3u);
    EXPECT_TRUE(spritesShowing(kLostLifeFrame).empty());
    ASSERT_GE(framesUntil([] { return aimAt(MiniGameOne::kHostageTag).has_value(); }, 120), 0);
    const ke::Vec2 at = *aimAt(MiniGameOne::kHostageTag);
    ke::Touch touch;
    touch.location = at;
    const ke::RefPtr<ke::Sprite> hostage = game->getTouchedTarget(&touch);

    // Forgets earlier sounds, so that the two counted below come from the two hits.
    audio->clearCalls();
    harness.tap(at);
    EXPECT_EQ(game->getLives(), 2);
    harness.tap(at);  // one frame later: the hostage is still growing and turning
    EXPECT_EQ(game->getLives(), 1);
    EXPECT_EQ(effects("sound/sound16.wav"), 2);
    EXPECT_EQ(game->getChildByTag(MiniGameOne::kBoardTag), nullptr);

    // Each marker starts three times too big 30 points below its icon and lands on it; the
    // rightmost intact icon is marked first.
    const std::vector<ke::Sprite*> markers = spritesShowing(kLostLifeFrame);
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_FLOAT_EQ(markers[1]->getScale(), 3.0f);
    EXPECT_EQ(markers[1]->getPosition(), game->getLifeIcons()[1]->getPosition() + ke::Vec2(0, -30));
    harness.seconds(0.35);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(markers[static_cast<size_t>(i)]->getScale(), 1.0f);
        // Markers are in the order they were made and icons run from left to right: marker 0 lies
        // on icon 2 and marker 1 on icon 1.
        const ke::Vec2 icon = game->getLifeIcons()[static_cast<size_t>(2 - i)]->getPosition();
        EXPECT_NEAR(markers[static_cast<size_t>(i)]->getPositionX(), icon.x, 1e-3);
        EXPECT_NEAR(markers[static_cast<size_t>(i)]->getPositionY(), icon.y, 1e-3);
    }
    // The hit animation has ended: the hostage has left the stage.
    EXPECT_EQ(hostage->getParent(), nullptr);
    for (const ke::RefPtr<ke::Sprite>& target : game->getTargets()) {
        EXPECT_NE(target.get(), hostage.get());
    }
}

TEST_F(LivesTest, TheThirdHostageHitEndsTheGameAtOnce) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    for (int hit = 1; hit <= 3; ++hit) {
        SCOPED_TRACE(hit);
        ASSERT_TRUE(shootHostage());
        EXPECT_EQ(game->getLives(), 3 - hit);
        EXPECT_EQ(game->getChildByTag(MiniGameOne::kBoardTag) != nullptr, hit == 3);
        // Longer than the 0.1 s hit animation, so the next round aims at another hostage and not
        // at the one still growing.
        harness.frames(10);
    }
    // Time was left, so it was the lives that ended the game and not the clock.
    EXPECT_GT(game->getTimeLeft(), 0);
    const std::string shown = text("text_timer");
    const std::string bullets = text("text_bullet");
    harness.seconds(3);
    EXPECT_EQ(text("text_timer"), shown);
    // The stage may hold no enemy to aim at; the tap on the empty spot is made either way. Neither
    // may use up a bullet.
    if (const std::optional<ke::Vec2> at = aimAt(MiniGameOne::kEnemyTag)) {
        harness.tap(*at);
    }
    harness.tap(kEmptySpot);
    EXPECT_EQ(text("text_bullet"), bullets);
}

TEST_F(LivesTest, AHostageNobodyShootsStaysOneToFourSecondsFadesForHalfASecondAndCostsNothing) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    struct Seen {
        // Held so that the opacity can still be read after the game drops the sprite, and so that
        // a later hostage cannot take over its address and pass for this one.
        ke::RefPtr<ke::Sprite> hostage;
        double placed = 0;
        // Times are in seconds on the harness clock, as of the frame where the change was noticed;
        // -1 means it has not happened yet.
        double fadingFrom = -1;
        double gone = -1;
    };
    std::vector<Seen> seen;
    auto look = [&] {
        const double now = harness.time();
        for (Seen& s : seen) {
            const bool onStage =
                std::any_of(game->getTargets().begin(), game->getTargets().end(),
                            [&s](const ke::RefPtr<ke::Sprite>& t) { return t == s.hostage; });
            if (s.gone < 0 && !onStage) {
                s.gone = now;
            }
            if (s.fadingFrom < 0 && s.hostage->getOpacity() < 255) {
                s.fadingFrom = now;
            }
        }
        for (const ke::RefPtr<ke::Sprite>& target : game->getTargets()) {
            if (target->getTag() == MiniGameOne::kHostageTag &&
                std::none_of(seen.begin(), seen.end(),
                             [&target](const Seen& s) { return s.hostage == target; })) {
                seen.push_back({target, now});
            }
        }
    };
    // Kills keep batches coming; hostages are left alone. Looked at on every frame.
    ke::Node* reloadButton = harness.find("sprite_reload");
    ASSERT_NE(reloadButton, nullptr);
    // Shooting stops 5 s before the end, which leaves every hostage time to go.
    for (int frame = 0; frame < 60 * 60; ++frame) {
        // One press every third of a second. The reload button is pressed directly because
        // reload() would run 48 frames without a look at the stage, and times would be missed.
        if (frame % 20 == 0 && game->getTimeLeft() > 5) {
            const std::optional<ke::Vec2> at = game->getBullets() == 0
                                                   ? ke::testing::Harness::centreOf(reloadButton)
                                                   : aimAt(MiniGameOne::kEnemyTag);
            if (at) {
                harness.press(*at);
                harness.release(*at);
            }
        }
        look();
        harness.frames(1);
    }
    // Guards against a run with too few hostages for the limits below to mean much.
    ASSERT_GE(seen.size(), 12u);
    for (const Seen& s : seen) {
        // A hostage still on the stage would keep its -1 and spoil the subtraction.
        ASSERT_GE(s.gone, 0);
        const double stayed = s.gone - s.placed;
        EXPECT_GE(stayed, 1.5 - 1e-6);
        // Four seconds of standing and half a second of fading, plus a frame and a half because
        // changes are noticed only on whole frames.
        EXPECT_LE(stayed, 4.5 + 1.5 / 60);
        // Also fails for a hostage that went without fading, whose time is still -1.
        EXPECT_GE(s.fadingFrom - s.placed, 1.0 - 1e-6);
    }
    EXPECT_EQ(game->getLives(), 3);
    EXPECT_TRUE(spritesShowing(kLostLifeFrame).empty());
}

// What stands on the stage under the board: every target's place, look and parent, and the chain
// bar's fill.
struct Stage {
    std::vector<std::tuple<const ke::Node*, ke::Vec2, float, uint8_t, const ke::Node*>> targets;
    // Stays at -1 when there is no chain panel, which no real fill can be.
    float bar = -1;
    // Compares exactly and in list order: a target that moved by a fraction, left or was replaced
    // makes two stages differ.
    bool operator==(const Stage&) const = default;
};
Stage stageOf(const MiniGameOne* game, const ke::testing::Harness& harness) {
    Stage stage;
    for (const ke::RefPtr<ke::Sprite>& target : game->getTargets()) {
        stage.targets.emplace_back(target.get(), target->getPosition(), target->getScaleX(),
                                   target->getOpacity(), target->getParent());
    }
    if (auto* bar = dynamic_cast<ke::LoadingBar*>(harness.find("loadingbar_info"))) {
        stage.bar = bar->getPercent();
    }
    return stage;
}

TEST_F(LivesTest, UnderTheBoardTheTargetsAndTheChainBarStandStill) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    harness.seconds(58);
    // Killed this late so that the bar is still draining when the board comes: a chain of one
    // lasts 101 waits of 0.01925 s, nearly two seconds.
    ASSERT_TRUE(kill());  // the chain bar drains from here
    ASSERT_GE(framesUntil([game] { return game->getChildByTag(MiniGameOne::kBoardTag) != nullptr; }, 5 * 60),
              0);
    const Stage atTheEnd = stageOf(game, harness);
    // With no targets or an empty bar the comparison below would prove nothing.
    ASSERT_FALSE(atTheEnd.targets.empty());
    ASSERT_GT(atTheEnd.bar, 0);
    // Longer than the bar of a chain of one lasts and than the 4.5 s a hostage can stay, so
    // anything still running would show.
    harness.seconds(5);
    EXPECT_TRUE(stageOf(game, harness) == atTheEnd) << "the game went on under the board";
}

TEST_F(LivesTest, AHostageShotWhileFadingStopsFading) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    const auto fadingHostage = [game]() -> ke::Sprite* {
        for (const ke::RefPtr<ke::Sprite>& target : game->getTargets()) {
            // The range picks a fade that has clearly begun and is not about to end, leaving time
            // for the tap.
            if (target->getTag() == MiniGameOne::kHostageTag && target->getOpacity() < 200 &&
                target->getOpacity() > 100) {
                return target.get();
            }
        }
        return nullptr;
    };
    ASSERT_GE(framesUntil([&] { return fadingHostage() != nullptr; }, 20 * 60), 0);
    const ke::RefPtr<ke::Sprite> hostage = fadingHostage();
    const uint8_t opacity = hostage->getOpacity();
    // Aims at this very hostage, where aimAt() could choose another; the life lost confirms that
    // nothing newer covered it.
    harness.tap(ke::testing::Harness::centreOf(hostage.get()));
    ASSERT_EQ(game->getLives(), 2);
    // It turns and grows for 0.1 s as hit hostages do, no fainter, and then goes.
    harness.frames(3);
    EXPECT_EQ(hostage->getOpacity(), opacity);
    EXPECT_GT(hostage->getScaleX(), 1.0f);
    harness.seconds(0.2);
    EXPECT_EQ(hostage->getParent(), nullptr);
    // Its leaving the stage costs no second life.
    EXPECT_EQ(game->getLives(), 2);
}

}  // namespace
