// The sniper game's enemy on its own, on a stage with a hiding place and the game's sheet: the
// turn of shots and grenades, which of them hurt for every hitEvery, the four events, a hit that
// cuts a throw short, calls that repeat the current action, and the fall that ends in the enemy
// taking itself away (and being freed there) without touching freed memory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/ui/sprite_sheet.h"
#include "game/sniper/SniperEnemy.h"
#include "tests/game/sniper/sniper_fixture.h"

namespace {

using ::testing::ElementsAreArray;

class EnemyTest : public SniperTest {
  protected:
    EnemyTest() {
        ke::loadSpriteSheet("minigames/minigame5.plist");
        ke::Scene* scene = ke::Scene::create();
        place = ke::Node::create();
        scene->addChild(place);
        harness.run(scene);
        harness.frames(1);
        ke::EventDispatcher& events = ke::Director::get().getEventDispatcher();
        for (const char* name : {MiniGameFiveEnemy::kEventAttackHit, MiniGameFiveEnemy::kEventAttackMiss,
                                 MiniGameFiveEnemy::kEventGrenadeHit, MiniGameFiveEnemy::kEventGrenadeMiss}) {
            const std::string event = name;
            events.addCustomListener(event, [this, event] { heard.emplace_back(event, harness.time()); });
        }
    }

    // A new enemy in the hiding place, as the game puts one there.
    MiniGameFiveEnemy* placeEnemy() {
        auto* enemy = new MiniGameFiveEnemy();
        enemy->initEnemy();
        place->addChild(enemy);
        return enemy;
    }

    std::vector<std::string> events() const {
        std::vector<std::string> names;
        for (const auto& [name, at] : heard) {
            names.push_back(name);
        }
        return names;
    }

    static const ke::SpriteFrame* frame(int number) {
        return ke::SpriteFrameCache::get().getSpriteFrameByName("minigames/mg5_enemy_" +
                                                                std::to_string(number) + ".png");
    }

    ke::Node* place = nullptr;
    std::vector<std::pair<std::string, double>> heard;  // event, virtual time
};

constexpr const char* kShotHits = "enemyAttackCall";
constexpr const char* kShotMisses = "enemyAttackMissCall";
constexpr const char* kGrenadeHits = "enemyGrenadeCall";
constexpr const char* kGrenadeMisses = "enemyGrenadeMissCall";

TEST_F(EnemyTest, EveryHitEveryThActionHurtsAndTheFirstHitComesOnTime) {
    const struct {
        int hitEvery;
        std::vector<std::string> firstSix;
        double firstHit;  // seconds from the start of the first attack
    } cases[] = {
        {2, {kShotMisses, kGrenadeHits, kShotMisses, kGrenadeHits, kShotMisses, kGrenadeHits}, 2.7},
        {3, {kShotMisses, kGrenadeMisses, kShotHits, kGrenadeMisses, kShotMisses, kGrenadeHits}, 3.6},
        {4, {kShotMisses, kGrenadeMisses, kShotMisses, kGrenadeHits, kShotMisses, kGrenadeMisses}, 5.4},
        {5, {kShotMisses, kGrenadeMisses, kShotMisses, kGrenadeMisses, kShotHits, kGrenadeMisses}, 6.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hitEvery);
        heard.clear();
        MiniGameFiveEnemy* enemy = placeEnemy();
        EXPECT_GE(enemy->getHitEvery(), 2);
        EXPECT_LE(enemy->getHitEvery(), 5);
        enemy->setHitEvery(c.hitEvery);
        EXPECT_EQ(enemy->getState(), MiniGameFiveEnemy::kNone);
        harness.frames(1);  // the first frame on the stage starts the first attack
        ASSERT_EQ(enemy->getState(), MiniGameFiveEnemy::kAttacking);
        const double started = harness.time();

        harness.seconds(3 * 2.7 + 0.1);
        ASSERT_GE(heard.size(), 6u);
        const std::vector<std::string> names = events();
        EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 6), ElementsAreArray(c.firstSix));
        EXPECT_EQ(enemy->getActionCount(), 6);
        // Attacks take 0.9 s, throws 1.8 s, one after the other.
        EXPECT_NEAR(heard[0].second - started, 0.9, 0.02);
        EXPECT_NEAR(heard[1].second - started, 2.7, 0.02);
        for (const auto& [name, at] : heard) {
            if (name == kShotHits || name == kGrenadeHits) {
                EXPECT_NEAR(at - started, c.firstHit, 0.02);
                break;
            }
        }
        place->removeAllChildren();
    }
}

TEST_F(EnemyTest, AHitDuringAThrowCutsItShortAndTheEnemyFallsAndLeaves) {
    MiniGameFiveEnemy* enemy = placeEnemy();
    enemy->setHitEvery(2);
    const ke::RefPtr<MiniGameFiveEnemy> watch(enemy);  // to look at it after it has left
    harness.seconds(1.2);
    ASSERT_EQ(enemy->getState(), MiniGameFiveEnemy::kThrowing);
    ASSERT_EQ(events().size(), 1u);

    enemy->setHitFlag(MiniGameFiveEnemy::kHeadHit);
    harness.frames(1);
    EXPECT_EQ(enemy->getState(), MiniGameFiveEnemy::kDying);
    EXPECT_EQ(enemy->getSpriteFrame(), frame(16));
    harness.seconds(0.5);
    EXPECT_EQ(enemy->getSpriteFrame(), frame(17));
    EXPECT_EQ(enemy->getParent(), place);
    harness.seconds(0.2);
    EXPECT_EQ(enemy->getParent(), nullptr);
    EXPECT_EQ(enemy->getState(), MiniGameFiveEnemy::kNone);
    // The throw it was in never lands, and nothing starts again.
    harness.seconds(3);
    EXPECT_EQ(events().size(), 1u);
    EXPECT_EQ(enemy->getState(), MiniGameFiveEnemy::kNone);
    EXPECT_EQ(enemy->getNumberOfRunningActions(), 0u);
}

// The game marks the enemy hit when the shot is fired; whatever the enemy was doing then, its shot
// or grenade never comes, not even when it would have ended on the very next frame.
TEST_F(EnemyTest, AHitCutsTheRunningShotOrThrowShortUpToItsLastFrame) {
    constexpr double kFrame = 1.0 / 60;
    const struct {
        const char* what;
        double hitAt;  // seconds after the first attack began
        size_t eventsBefore;
    } cases[] = {
        {"early in the shot", 0.1, 0},
        {"on the shot's last frame", 0.9 - kFrame, 0},
        {"early in the throw", 1.0, 1},
        {"late in the throw", 2.6, 1},
        {"on the throw's last frame", 2.7 - kFrame, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        MiniGameFiveEnemy* enemy = placeEnemy();
        enemy->setHitEvery(1);  // every shot and grenade would hurt
        const ke::RefPtr<MiniGameFiveEnemy> watch(enemy);
        harness.frames(1);
        const double started = harness.time();
        while (harness.time() - started < c.hitAt - 1e-6) {
            harness.frames(1);
        }
        ASSERT_EQ(events().size(), c.eventsBefore);
        enemy->setHitFlag(MiniGameFiveEnemy::kBodyHit);
        harness.seconds(4);
        EXPECT_EQ(events().size(), c.eventsBefore) << "the dead enemy's shot or grenade still came";
        EXPECT_EQ(enemy->getParent(), nullptr);
    }
}

TEST_F(EnemyTest, AnEnemyHeldOnlyByItsHidingPlaceIsFreedInItsOwnFallsEnd) {
    // Under the sanitizers this is the proof that the fall's end touches nothing it has freed.
    MiniGameFiveEnemy* enemy = placeEnemy();
    harness.frames(2);
    enemy->setHitFlag(MiniGameFiveEnemy::kBodyHit);
    harness.seconds(1);
    EXPECT_EQ(place->getChildrenCount(), 0u);
    harness.seconds(3);
    EXPECT_TRUE(heard.empty());
}

TEST_F(EnemyTest, AskingForTheCurrentActionAgainDoesNotRestartIt) {
    MiniGameFiveEnemy* enemy = placeEnemy();
    const ke::RefPtr<MiniGameFiveEnemy> watch(enemy);  // to look at it after it has left
    harness.frames(1);
    harness.seconds(0.45);
    ASSERT_EQ(enemy->getSpriteFrame(), frame(14));
    enemy->attack();
    harness.seconds(0.45);
    EXPECT_EQ(events().size(), 1u);  // the attack ended on time: 0.9 s after it began
    EXPECT_EQ(enemy->getState(), MiniGameFiveEnemy::kThrowing);

    enemy->setHitFlag(MiniGameFiveEnemy::kBodyHit);
    harness.frames(1);
    harness.seconds(0.35);
    ASSERT_EQ(enemy->getSpriteFrame(), frame(17));
    enemy->die();
    harness.seconds(0.3);
    EXPECT_EQ(enemy->getParent(), nullptr);
}

TEST_F(EnemyTest, TheAnimationsAreBuiltOnceAndSharedByName) {
    ke::AnimationCache::get().removeAllAnimations();
    MiniGameFiveEnemy* first = placeEnemy();
    harness.frames(1);
    ke::Animation* attack = ke::AnimationCache::get().getAnimation(MiniGameFiveEnemy::kAnimationAttack);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->getFrames().size(), 3u);
    EXPECT_FLOAT_EQ(attack->getDuration(), 0.9f);
    placeEnemy();
    harness.frames(1);
    EXPECT_EQ(ke::AnimationCache::get().getAnimation(MiniGameFiveEnemy::kAnimationAttack), attack);
    harness.seconds(1);
    ke::Animation* grenade = ke::AnimationCache::get().getAnimation(MiniGameFiveEnemy::kAnimationGrenade);
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->getFrames().size(), 6u);
    EXPECT_EQ(first->getState(), MiniGameFiveEnemy::kThrowing);
}

}  // namespace
