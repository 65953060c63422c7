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

// Two figures stretched over the whole street leave a gap in its middle just wider than a near
// figure: a try is clear only when its x falls in the gap's middle. The first clear try is taken
// as drawn; when none of the twenty is, the figure steps along the street from the first try to the
// nearest spot clear of both, at that try's depth.
TEST_F(TargetsTest, WhenNoTryIsClearTheFigureStepsAlongTheStreetFromTheFirstTry) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    const float width = ke::Director::get().getVisibleSize().width;
    const ke::Rect street = game->getStreet();
    const float middle = width / 2;
    constexpr float kHalfGap = 70.5f;  // a near figure is 132 points wide, and keeps 4 from each side
    clearTargets(game);
    game->createTarget(1);
    game->createTarget(1);
    ASSERT_EQ(game->getTargets().size(), 2u);
    const float bottom = street.getMinY() - 50;
    const float top = street.getMaxY() + 200;
    const struct {
        float left, right;
    } walls[] = {{-200, middle - kHalfGap}, {middle + kHalfGap, width + 200}};
    for (size_t i = 0; i < 2; ++i) {
        ke::Sprite* wall = game->getTargets()[i].get();
        const ke::Size picture = wall->getContentSize();
        wall->setScaleX((walls[i].right - walls[i].left) / picture.width);
        wall->setScaleY((top - bottom) / picture.height);
        wall->setPosition((walls[i].left + walls[i].right) / 2, (top + bottom) / 2);
    }
    const ke::Size picture = game->getTargets()[0]->getContentSize();

    struct Try {
        float x, depth, halfWidth;
    };
    auto triesOf = [&](unsigned seed) {
        std::srand(seed);
        std::vector<Try> tries;
        for (int attempt = 0; attempt < 20; ++attempt) {
            const float x = float((width + 4 * width * (double(std::rand()) / RAND_MAX)) / 6);
            const float depth = float(double(std::rand()) / RAND_MAX);
            tries.push_back({x, depth, picture.width * (1 - (1 - MiniGameOne::kFarScale) * depth) / 2});
        }
        return tries;
    };
    // How far a figure's middle may stray from the street's middle and stay clear of both walls.
    auto leeway = [&](const Try& t) { return kHalfGap - 4 - t.halfWidth; };
    // The first clear try (0-based), or -1; -2 when one lies too near the gap's edge to call.
    auto firstClear = [&](unsigned seed) {
        const std::vector<Try> tries = triesOf(seed);
        for (int i = 0; i < 20; ++i) {
            const float off = std::fabs(tries[size_t(i)].x - middle) - leeway(tries[size_t(i)]);
            if (std::fabs(off) < 0.5f) {
                return -2;
            }
            if (off < 0) {
                return i;
            }
        }
        return -1;
    };
    unsigned noneClear = 0;
    unsigned thirdClear = 0;
    for (unsigned seed = 1; seed < 100000 && (noneClear == 0 || thirdClear == 0); ++seed) {
        const int clear = firstClear(seed);
        noneClear = noneClear == 0 && clear == -1 ? seed : noneClear;
        thirdClear = thirdClear == 0 && clear == 2 ? seed : thirdClear;
    }
    ASSERT_NE(noneClear, 0u);
    ASSERT_NE(thirdClear, 0u);

    const struct {
        const char* name;
        unsigned seed;
        size_t tryTaken;
        bool asDrawn;
    } cases[] = {{"the third try is clear: taken as drawn", thirdClear, 2, true},
                 {"no try is clear: steps aside from the first", noneClear, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Try t = triesOf(c.seed)[c.tryTaken];
        std::srand(c.seed);
        ke::Sprite* placed = game->createTarget(kEnemyFrame, MiniGameOne::kEnemyTag);
        ASSERT_NE(placed, nullptr);
        const ke::Rect box = placed->getBoundingBox();
        EXPECT_NEAR(box.getMinY(), street.getMinY() + t.depth * street.size.height, 1e-3);
        const float expectedX = c.asDrawn ? t.x : t.x < middle ? middle - leeway(t) : middle + leeway(t);
        EXPECT_NEAR(placed->getPositionX(), expectedX, 1e-3);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_FALSE(box.intersectsRect(game->getTargets()[i]->getBoundingBox()));
        }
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
