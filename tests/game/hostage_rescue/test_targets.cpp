// Hostage rescue, where targets come from: batches whose first target is an enemy and whose later
// ones are ever more likely hostages, the street they stand on at every screen shape (the farther,
// the smaller), their tap boxes kept apart so a tap meant for an enemy never hits a hostage, the
// twenty tries after which a target is dropped, the targets a kill brings, and the once-a-second
// top-up to six.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <vector>

#include "engine/core/director.h"
#include "tests/game/hostage_rescue/hostage_rescue_fixture.h"

namespace {

class TargetsTest : public HostageRescueTest {
  protected:
    // Takes every target off the stage, as a hostage's end does.
    static void clearTargets(MiniGameOne* game) {
        while (!game->getTargets().empty()) {
            game->onHostageRemoved(game->getTargets().back().get());
        }
    }
};

TEST_F(TargetsTest, BatchesStartWithAnEnemyAndEachLaterTargetIsLessLikelyOne) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    constexpr int kBatches = 4000;
    for (const int size : {1, 2, 6}) {
        SCOPED_TRACE(size);
        std::vector<int> enemiesAt(static_cast<size_t>(size), 0);
        int enemies = 0;
        int hostageBatches = 0;
        int hostageSounds = 0;
        for (unsigned seed = 1; seed <= kBatches; ++seed) {
            clearTargets(game);
            audio->clearCalls();
            std::srand(seed);
            game->createTarget(size);
            ASSERT_EQ(game->getTargets().size(), static_cast<size_t>(size));
            bool hostage = false;
            for (int i = 0; i < size; ++i) {
                const bool enemy =
                    game->getTargets()[static_cast<size_t>(i)]->getTag() == MiniGameOne::kEnemyTag;
                enemiesAt[static_cast<size_t>(i)] += enemy ? 1 : 0;
                enemies += enemy ? 1 : 0;
                hostage = hostage || !enemy;
            }
            hostageBatches += hostage ? 1 : 0;
            hostageSounds += effects("sound/sound17.wav");
        }
        // Enemy odds n/n, (n - 1)/n, ... 1/n by place in the batch.
        EXPECT_EQ(enemiesAt[0], kBatches);
        for (int i = 1; i < size; ++i) {
            EXPECT_NEAR(enemiesAt[static_cast<size_t>(i)] / double(kBatches), double(size - i) / size, 0.03)
                << i;
        }
        EXPECT_NEAR(enemies / double(kBatches), (size + 1) / 2.0, 0.05);
        // One hostage call a batch that brought any hostage.
        EXPECT_EQ(hostageSounds, hostageBatches);
    }
}

TEST_F(TargetsTest, TargetsStandOnTheStreetSmallerFartherAwayAndTheirTapBoxesApart) {
    for (const ScreenShape& shape : screenShapes()) {
        SCOPED_TRACE(shape.name);
        MiniGameOne* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        // The scene file's street: above the panels along the bottom edge, below the timer.
        const ke::Rect street = game->getStreet();
        EXPECT_GT(street.getMinY(), 130);
        EXPECT_LT(street.getMaxY(), visible.height * 3 / 4);
        for (unsigned seed = 1; seed <= 300; ++seed) {
            clearTargets(game);
            std::srand(seed);
            game->createTarget(6);
            const auto& targets = game->getTargets();
            // A whole batch finds room, every time.
            ASSERT_EQ(targets.size(), 6u) << "seed " << seed;
            for (size_t j = 0; j < targets.size(); ++j) {
                const ke::Vec2 at = targets[j]->getPosition();
                EXPECT_GE(at.x, visible.width / 6);
                EXPECT_LE(at.x, visible.width * 5 / 6);
                // Its feet on the street; the farther up the street, the smaller, down to
                // kFarScale at its far end.
                const ke::Rect box = targets[j]->getBoundingBox();
                EXPECT_GE(box.getMinY(), street.getMinY() - 1e-3);
                EXPECT_LE(box.getMinY(), street.getMaxY() + 1e-3);
                const float depth = (box.getMinY() - street.getMinY()) / street.size.height;
                EXPECT_NEAR(targets[j]->getScale(), 1 - (1 - MiniGameOne::kFarScale) * depth, 1e-4);
                // No tap box reaches into another: a tap meant for one figure lands on no other.
                for (size_t i = 0; i < j; ++i) {
                    EXPECT_FALSE(targets[i]->getBoundingBox().intersectsRect(box))
                        << "seed " << seed << ": target " << j << " over target " << i;
                }
            }
        }
    }
}

// Every point of an enemy's tap box, the whole of the figure the player sees, shoots that enemy
// and never the hostage beside or behind it.
TEST_F(TargetsTest, ATapAnywhereOnAnEnemyShootsItAndNoHostage) {
    for (const ScreenShape& shape : screenShapes()) {
        SCOPED_TRACE(shape.name);
        MiniGameOne* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        for (unsigned seed = 1; seed <= 100; ++seed) {
            clearTargets(game);
            std::srand(seed);
            game->createTarget(6);
            for (const ke::RefPtr<ke::Sprite>& enemy : game->getTargets()) {
                if (enemy->getTag() != MiniGameOne::kEnemyTag) {
                    continue;
                }
                const ke::Rect box = enemy->getBoundingBox();
                for (const float fx : {0.0f, 0.5f, 1.0f}) {
                    for (const float fy : {0.0f, 0.5f, 1.0f}) {
                        ke::Touch touch;
                        touch.location = box.origin + ke::Vec2(fx * box.size.width, fy * box.size.height);
                        EXPECT_EQ(game->getTouchedTarget(&touch), enemy.get())
                            << "seed " << seed << " at " << fx << ", " << fy;
                    }
                }
            }
        }
    }
    // And as a player plays it: taps on the corners of enemies' tap boxes cost no life.
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    auto firstEnemy = [game]() -> ke::Sprite* {
        for (const ke::RefPtr<ke::Sprite>& target : game->getTargets()) {
            if (target->getTag() == MiniGameOne::kEnemyTag) {
                return target.get();
            }
        }
        return nullptr;
    };
    for (int shot = 0; shot < 9; ++shot) {
        ASSERT_GE(framesUntil([&] { return firstEnemy() != nullptr; }, 6 * 60), 0);
        const ke::Rect box = firstEnemy()->getBoundingBox();
        const int kills = game->getKills();
        harness.tap(box.origin +
                    ke::Vec2(shot % 2 ? box.size.width - 1 : 1, shot % 3 ? 1 : box.size.height - 1));
        EXPECT_EQ(game->getKills(), kills + 1);
        EXPECT_EQ(game->getLives(), MiniGameOne::kLives);
    }
}

// One enemy stretched right across the street from below its near edge up to kBlocked of the way
// to its far end: a new target fits only beyond that depth. Candidate spots come from the
// generator two draws at a time, x first and then the depth.
TEST_F(TargetsTest, ATargetGetsTwentyTriesAtADepthWithRoomAndIsDroppedAfterThem) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    clearTargets(game);
    game->createTarget(1);
    ASSERT_EQ(game->getTargets().size(), 1u);
    ke::Sprite* blocker = game->getTargets()[0].get();
    const ke::Rect street = game->getStreet();
    const ke::Size picture = blocker->getContentSize();
    const float width = ke::Director::get().getVisibleSize().width;
    constexpr double kBlocked = 0.8;
    const float top = street.getMinY() + static_cast<float>(kBlocked) * street.size.height;
    const float bottom = street.getMinY() - 50;
    blocker->setScaleX(width * 1.5f / picture.width);
    blocker->setScaleY((top - bottom) / picture.height);
    blocker->setPosition(width / 2, (top + bottom) / 2);
    // Depths this near the edge of the blocked part are not called either way.
    constexpr double kMargin = 0.03;

    // The first candidate of a seed (1-based) at a depth with room, 0 when none of the first 21
    // is; -1 when one of them lies too near the edge to call. Seeds whose first free depth is the
    // 20th and the 21st tell twenty tries from nineteen and twenty-one.
    auto firstFree = [&](unsigned seed, float* freeX, float* freeDepth) {
        std::srand(seed);
        for (int attempt = 1; attempt <= 21; ++attempt) {
            const double x = (width + 4 * width * (double(std::rand()) / RAND_MAX)) / 6;
            const double depth = double(std::rand()) / RAND_MAX;
            if (std::fabs(depth - kBlocked) < kMargin) {
                return -1;
            }
            if (depth > kBlocked) {
                *freeX = float(x);
                *freeDepth = float(depth);
                return attempt;
            }
        }
        return 0;
    };
    unsigned lastChance = 0;
    unsigned tooLate = 0;
    float lastChanceX = 0;
    float lastChanceDepth = 0;
    for (unsigned seed = 1; seed < 200000 && (lastChance == 0 || tooLate == 0); ++seed) {
        float x = 0;
        float depth = 0;
        const int free = firstFree(seed, &x, &depth);
        if (free == 20 && lastChance == 0) {
            lastChance = seed;
            lastChanceX = x;
            lastChanceDepth = depth;
        }
        if (free == 21 && tooLate == 0) {
            tooLate = seed;
        }
    }
    ASSERT_NE(lastChance, 0u);
    ASSERT_NE(tooLate, 0u);

    std::srand(lastChance);
    ke::Sprite* placed = game->createTarget(kHostageFrame, MiniGameOne::kHostageTag);
    ASSERT_NE(placed, nullptr);
    // Nothing in its way at that depth: it stands where it was drawn.
    EXPECT_FLOAT_EQ(placed->getPositionX(), lastChanceX);
    EXPECT_NEAR(placed->getBoundingBox().getMinY(), street.getMinY() + lastChanceDepth * street.size.height,
                1e-3);
    EXPECT_EQ(placed->getTag(), MiniGameOne::kHostageTag);
    EXPECT_EQ(placed->getParent(), nullptr);  // the batch puts it on stage

    std::srand(tooLate);
    EXPECT_EQ(game->createTarget(kHostageFrame, MiniGameOne::kHostageTag), nullptr);

    // With no room at any depth a whole batch is dropped, target by target, and nothing sounds.
    blocker->setScaleY(street.size.height * 2 / picture.height);
    blocker->setPosition(width / 2, street.getMidY());
    audio->clearCalls();
    game->createTarget(6);
    EXPECT_EQ(game->getTargets().size(), 1u);
    EXPECT_EQ(effects("sound/sound17.wav"), 0);
}

// A spot drawn on a figure already there moves along the street to the nearest clear spot at the
// same depth, and stays within the middle two thirds of the screen.
TEST_F(TargetsTest, ASpotTakenByAnotherFigureMovesAlongTheStreetToTheNearestClearOne) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    const float width = ke::Director::get().getVisibleSize().width;
    const ke::Rect street = game->getStreet();
    // The generator's first two draws decide the first try: the x and the depth.
    const unsigned seed = 7;
    std::srand(seed);
    const float x = float((width + 4 * width * (double(std::rand()) / RAND_MAX)) / 6);
    const float depth = float(double(std::rand()) / RAND_MAX);
    const float feet = street.getMinY() + depth * street.size.height;
    const struct {
        const char* name;
        float blockerX;  // where the figure in the way stands
        float scaleX;    // how wide it is against its picture
    } cases[] = {
        {"standing left of the spot: steps right", x - 20, 1},
        {"standing right of the spot: steps left", x + 20, 1},
        {"wider than the street's left part: steps right", width / 6, (x - width / 6 + 60) * 2 / 132},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearTargets(game);
        game->createTarget(1);
        ke::Sprite* blocker = game->getTargets()[0].get();
        blocker->setScale(1);
        blocker->setScaleX(c.scaleX * 132 / blocker->getContentSize().width);
        blocker->setPosition(c.blockerX, feet + 60);
        const ke::Rect in = blocker->getBoundingBox();
        std::srand(seed);
        ke::Sprite* placed = game->createTarget(kEnemyFrame, MiniGameOne::kEnemyTag);
        ASSERT_NE(placed, nullptr);
        const ke::Rect box = placed->getBoundingBox();
        EXPECT_NEAR(box.getMinY(), feet, 1e-3);  // the same depth: no try was spent
        EXPECT_FALSE(box.intersectsRect(in));
        EXPECT_GE(placed->getPositionX(), width / 6);
        EXPECT_LE(placed->getPositionX(), width * 5 / 6);
        // Just clear of it, on the nearer side.
        const bool right = c.blockerX < x;
        const float gap = right ? box.getMinX() - in.getMaxX() : in.getMinX() - box.getMaxX();
        EXPECT_GT(gap, 0);
        EXPECT_LT(gap, 10);
    }
}

// A kill that leaves k targets on stage, k at most five, brings the integer part of
// k + r * (most - k) more, r uniform in [0, 1]: k to most - 1 of them (most itself only when r
// is 1), where most = 12 - seconds left / 10 grows from 6 at the start to 12 in the last ten
// seconds. Over many seeds every count of that range comes, and none outside it. Played on the
// widest screen, whose street has room for every figure a kill can bring at once (on a narrower
// one a crowded street drops the figures it has no room for).
TEST_F(TargetsTest, AKillWithFiveOrFewerTargetsLeftBringsMoreTheLaterInTheGame) {
    MiniGameOne* game = playOn({"20:9", {2400, 1080}});
    ASSERT_NE(game, nullptr);
    const struct {
        int secondsLeft;
        int most;
    } times[] = {{60, 6}, {59, 7}, {50, 7}, {49, 8}, {9, 12}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.secondsLeft);
        ASSERT_GE(framesUntil([&] { return game->getTimeLeft() == t.secondsLeft; }, 52 * 60), 0);
        for (const int left : {0, 5, 6}) {
            SCOPED_TRACE(left);
            std::set<int> brought;
            for (unsigned seed = 1; seed <= 150; ++seed) {
                clearTargets(game);
                game->createTarget(left + 1);  // the first of a batch is an enemy
                ASSERT_EQ(game->getTargets().size(), static_cast<size_t>(left + 1));
                std::srand(seed);
                game->enemyKilled(game->getTargets().front().get());
                brought.insert(static_cast<int>(game->getTargets().size()) - left);
            }
            std::set<int> expected;
            for (int n = left; n < t.most; ++n) {
                expected.insert(n);
            }
            EXPECT_EQ(brought, left <= 5 ? expected : std::set<int>{0});
        }
    }
}

TEST_F(TargetsTest, EachTickBringsTheStageBackUpToSixTargets) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    while (game->getTargets().size() > 2) {
        game->onHostageRemoved(game->getTargets().front().get());
    }
    const int timeLeft = game->getTimeLeft();
    ASSERT_GE(framesUntil([&] { return game->getTimeLeft() < timeLeft; }, 60), 0);
    EXPECT_EQ(game->getTargets().size(), 6u);
}

}  // namespace
