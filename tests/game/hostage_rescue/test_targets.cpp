// Hostage rescue, where targets come from: batches whose first target is an enemy and whose later
// ones are ever more likely hostages, the street they stand on at every screen shape (the farther,
// the smaller), the distance kept from targets already on stage, the twenty tries after which a
// target is dropped, the targets a kill brings, and the once-a-second top-up to six.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

TEST_F(TargetsTest, TargetsStandOnTheStreetSmallerFartherAwayAndApartFromOneAnother) {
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
                // A target's centre never lies within a fifth of an earlier one's size of its centre,
                // measured in the earlier one's own (scaled) space.
                for (size_t i = 0; i < j; ++i) {
                    const ke::Vec2 gap = (at - targets[i]->getPosition()) / targets[i]->getScale();
                    const ke::Size size = targets[i]->getBoundingBox().size;
                    EXPECT_FALSE(std::fabs(gap.x) < size.width / 5 && std::fabs(gap.y) < size.height / 5)
                        << "seed " << seed << ": target " << j << " on top of target " << i;
                }
            }
        }
    }
}

// One enemy grown so large that the spot a new target may take is only the strip right of
// kBlockedBelow. Candidate spots come from the generator two draws at a time.
TEST_F(TargetsTest, ATargetGetsTwentyTriesAtAFreeSpotAndIsDroppedAfterThem) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    clearTargets(game);
    game->createTarget(1);
    ASSERT_EQ(game->getTargets().size(), 1u);
    ke::Sprite* blocker = game->getTargets()[0].get();
    blocker->setPosition(450, 448);
    blocker->setScale(3.6f);
    // Its keep-out box, a fifth of its size either way in its own (grown) space: a fifth of its
    // picture's width times 3.6^2 on either side (x from 165 to 735 for a 110-point-wide picture),
    // and with any picture at least 90 points high every y a target can get.
    const ke::Size picture = blocker->getContentSize();
    ASSERT_GE(picture.height, 90);
    const float kBlockedBelow = 450 + picture.width / 5 * 3.6f * 3.6f;
    constexpr float kMargin = 5;
    const float width = ke::Director::get().getVisibleSize().width;
    auto candidateX = [width] { return float((width + 4 * width * (double(std::rand()) / RAND_MAX)) / 6); };

    // The first free candidate of a seed (1-based), 0 when none of the first 21 is; -1 when one of
    // them lies too near the keep-out edge to call. Seeds whose first free spot is the 20th and
    // the 21st tell twenty tries from nineteen and twenty-one.
    auto firstFree = [&](unsigned seed, float* freeX) {
        std::srand(seed);
        for (int attempt = 1; attempt <= 21; ++attempt) {
            const float x = candidateX();
            std::rand();  // the candidate's y
            if (std::fabs(x - kBlockedBelow) < kMargin) {
                return -1;
            }
            if (x > kBlockedBelow) {
                *freeX = x;
                return attempt;
            }
        }
        return 0;
    };
    unsigned lastChance = 0;
    unsigned tooLate = 0;
    float lastChanceX = 0;
    for (unsigned seed = 1; seed < 200000 && (lastChance == 0 || tooLate == 0); ++seed) {
        float x = 0;
        const int free = firstFree(seed, &x);
        if (free == 20 && lastChance == 0) {
            lastChance = seed;
            lastChanceX = x;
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
    EXPECT_FLOAT_EQ(placed->getPositionX(), lastChanceX);
    EXPECT_EQ(placed->getTag(), MiniGameOne::kHostageTag);
    EXPECT_EQ(placed->getParent(), nullptr);  // the batch puts it on stage

    std::srand(tooLate);
    EXPECT_EQ(game->createTarget(kHostageFrame, MiniGameOne::kHostageTag), nullptr);

    // With no free spot at all a whole batch is dropped, target by target, and nothing sounds.
    blocker->setScale(6);
    audio->clearCalls();
    game->createTarget(6);
    EXPECT_EQ(game->getTargets().size(), 1u);
    EXPECT_EQ(effects("sound/sound17.wav"), 0);
}

// A kill that leaves k targets on stage, k at most five, brings the integer part of
// k + r * (most - k) more, r uniform in [0, 1]: k to most - 1 of them (most itself only when r
// is 1), where most = 12 - seconds left / 10 grows from 6 at the start to 12 in the last ten
// seconds. Over many seeds every count of that range comes, and none outside it.
TEST_F(TargetsTest, AKillWithFiveOrFewerTargetsLeftBringsMoreTheLaterInTheGame) {
    MiniGameOne* game = play();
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
