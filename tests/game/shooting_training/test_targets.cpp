// Shooting training's targets: how many a draw may show as time runs out, the one just hit left
// out of the draw that replaces it, a shot that hits only the oldest of the shown targets under
// it, hidden targets that cannot be hit, and a seed that replays a game shot for shot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <vector>

#include "tests/game/shooting_training/shooting_training_fixture.h"

namespace {

class TargetsTest : public ShootingTrainingTest {
  protected:
    static int visibleTargets() {
        int count = 0;
        for (const ke::RefPtr<ke::Sprite>& target : game()->getAllTargets()) {
            count += target->isVisible() ? 1 : 0;
        }
        return count;
    }
};

TEST_F(TargetsTest, ADrawShowsOneToTheBoundOfTheTimeLeftAndNeverTheTargetLeftOut) {
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    // Seconds left (stepped to on the clock, so in falling order) and the most one draw may show.
    const struct {
        int timeLeft;
        int bound;
    } rows[] = {{60, 2}, {40, 2}, {39, 3}, {20, 3}, {19, 4}, {10, 4}, {9, 5}, {0, 5}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.timeLeft);
        ASSERT_TRUE(playUntil(row.timeLeft));
        EXPECT_EQ(MiniGameTwo::targetBound(row.timeLeft), row.bound);
        int most = 0;
        int fewest = 6;
        for (unsigned seed = 1; seed <= 3000; ++seed) {
            const int exclude = static_cast<int>(seed % 7);  // 0 leaves none out
            game->setAllTargetHide();
            std::srand(seed);
            game->createTargets(exclude);
            const int count = visibleTargets();
            most = std::max(most, count);
            fewest = std::min(fewest, count);
            if (exclude > 0) {
                ASSERT_FALSE(target(exclude)->isVisible()) << "seed " << seed;
            }
        }
        EXPECT_EQ(most, row.bound);
        EXPECT_EQ(fewest, 1);
    }
}

TEST_F(TargetsTest, AHitTargetBreaksAndIsReplacedByOthersButMayComeBackLater) {
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    EXPECT_GE(shown().size(), 1u);
    EXPECT_LE(shown().size(), 2u);
    std::set<int> hitOnce;
    bool cameBack = false;
    for (int shot = 0; shot < 60; ++shot) {
        SCOPED_TRACE(shot);
        const std::vector<int> before = shown();
        ASSERT_FALSE(before.empty());
        const int hit = before.front();
        ASSERT_TRUE(hitOldest());
        const std::vector<int> after = shown();
        // The hit one is gone and nothing else that stood has gone with it.
        EXPECT_FALSE(target(hit)->isVisible());
        EXPECT_THAT(after, ::testing::Not(::testing::Contains(hit)));
        EXPECT_TRUE(std::equal(before.begin() + 1, before.end(), after.begin()));
        EXPECT_FALSE(after.empty());
        for (int number : after) {
            EXPECT_TRUE(target(number)->isVisible());
            cameBack = cameBack || hitOnce.count(number) > 0;
        }
        hitOnce.insert(hit);
        harness.seconds(0.5);
    }
    EXPECT_EQ(game->getHits(), 60);
    EXPECT_TRUE(cameBack);
}

TEST_F(TargetsTest, OneShotHitsOnlyTheOldestShownTargetUnderIt) {
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    // Hit until two stand, then lay the newer one over the older.
    ASSERT_GE(framesUntil(
                  [this] {
                      if (shown().size() >= 2) {
                          return true;
                      }
                      hitOldest();
                      return false;
                  },
                  100),
              0);
    ke::Sprite* older = game->getShownTargets()[0].get();
    ke::Sprite* newer = game->getShownTargets()[1].get();
    newer->setPosition(older->getPosition());
    const int hitsBefore = game->getHits();
    shoot(ke::testing::Harness::centreOf(older));
    EXPECT_EQ(game->getHits(), hitsBefore + 1);
    EXPECT_FALSE(older->isVisible());
    EXPECT_TRUE(newer->isVisible());
    EXPECT_THAT(shown(), ::testing::Contains(newer->getTag()));
}

TEST_F(TargetsTest, AHiddenTargetCannotBeHit) {
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    for (int number = 1; number <= 6; ++number) {
        ke::Sprite* hidden = target(number);
        if (hidden->isVisible()) {
            continue;
        }
        SCOPED_TRACE(number);
        audio->clearCalls();
        const int bullets = game->getBullets();
        const ke::Vec2 at = ke::testing::Harness::centreOf(hidden);
        const bool covered = std::any_of(game->getShownTargets().begin(), game->getShownTargets().end(),
                                         [&at](const ke::RefPtr<ke::Sprite>& t) {
                                             return MiniGameTwo::hitRectOf(t.get()).containsPoint(at);
                                         });
        if (covered || bullets == 0) {
            continue;
        }
        shoot(at);
        EXPECT_EQ(game->getHits(), 0);
        EXPECT_EQ(game->getBullets(), bullets - 1);
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_EQ(effects("sound/sound13.wav") + effects("sound/sound14.wav"), 1);
    }
}

TEST_F(TargetsTest, TheSameStartTimeReplaysAGameShotForShot) {
    struct Snapshot {
        std::vector<int> shown;
        int score;
        bool operator==(const Snapshot&) const = default;
    };
    // Every third shot a little off the centre, so the points vary; the same frames each time.
    double start = kStartTime;
    auto playAGame = [this, &start](double openedAt) {
        start = openedAt - (harness.time() - start);
        ke::Director::get().setStartTime(start);
        std::vector<Snapshot> game;
        if (!play()) {
            return game;
        }
        for (int shot = 0; shot < 30; ++shot) {
            if (ShootingTrainingTest::game()->getBullets() == 0) {
                harness.tapNode("sprite_reload");
            }
            const float off = shot % 3 == 0 ? 0.3f : 0.0f;
            shoot(pointOn(ShootingTrainingTest::game()->getShownTargets().front().get(), off, -off));
            game.push_back({shown(), ShootingTrainingTest::game()->getScore()});
            harness.frames(13);
        }
        return game;
    };
    const std::vector<Snapshot> first = playAGame(kStartTime);
    ASSERT_EQ(first.size(), 30u);
    EXPECT_EQ(playAGame(kStartTime), first);
    EXPECT_NE(playAGame(kStartTime + 1), first);
}

}  // namespace
