// The defence game's enemy on its own: its walk of 381 frames up to attacking range, one attack
// event per 0.833 s, the fall that cuts an attack short and takes it out of the game's list and off
// the stage, and what each shot takes from its hit points.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/ui/sprite_sheet.h"
#include "tests/game/defence/defence_fixture.h"

namespace {

class EnemyTest : public DefenceTest {
  protected:
    EnemyTest() {
        ke::loadSpriteSheet("minigames/minigame4.plist");
        ke::Scene* scene = ke::Scene::create();
        stage = ke::Layer::create();
        scene->addChild(stage);
        harness.run(scene);
        harness.frames(1);
        ke::EventDispatcher& events = ke::Director::get().getEventDispatcher();
        events.addCustomListener("enemyAttackCall", [this] { ++attacks; });
        events.addCustomListener("enemyDieCall", [this] { ++deaths; });
    }

    ~EnemyTest() override { MiniGameFour::_target.clear(); }

    // An enemy on the stage and in the game's list, as the game makes one.
    MiniGameFourEnemy* spawn() {
        MiniGameFourEnemy* enemy = MiniGameFourEnemy::create({512, 354});
        stage->addChild(enemy);
        MiniGameFour::_target.emplace_back(enemy);
        return enemy;
    }

    static std::string frameOf(const MiniGameFourEnemy* enemy) {
        const ke::SpriteFrame* shown = enemy->getSpriteFrame();
        for (int n = 1; n <= 36; ++n) {
            const std::string name = "minigames/mg4_enemy_" + std::to_string(n) + ".png";
            if (shown && ke::SpriteFrameCache::get().getSpriteFrameByName(name) == shown) {
                return name;
            }
        }
        return "<none>";
    }

    ke::Layer* stage = nullptr;
    int attacks = 0;
    int deaths = 0;
};

TEST_F(EnemyTest, WalksUpForExactly381FramesThenAttacksOncePer0833Seconds) {
    MiniGameFourEnemy* enemy = spawn();
    EXPECT_FLOAT_EQ(enemy->getScaleX(), 0.3f);
    EXPECT_EQ(enemy->getState(), MiniGameFourEnemy::kWalking);
    harness.frames(380);
    EXPECT_EQ(enemy->getState(), MiniGameFourEnemy::kWalking);
    EXPECT_LT(enemy->getScaleX(), 2.0f);
    harness.frames(1);
    EXPECT_EQ(enemy->getState(), MiniGameFourEnemy::kAttacking);
    EXPECT_GE(enemy->getScaleX(), 2.0f);
    const float reached = enemy->getScaleX();

    // Ten frames of 1/12 s each, then the event and the next attack at once.
    harness.seconds(0.8);
    EXPECT_EQ(attacks, 0);
    harness.seconds(0.05);
    EXPECT_EQ(attacks, 1);
    EXPECT_EQ(enemy->getState(), MiniGameFourEnemy::kAttacking);
    harness.seconds(0.8333 * 4);
    EXPECT_EQ(attacks, 5);
    EXPECT_FLOAT_EQ(enemy->getScaleX(), reached);  // it stops coming once close
}

TEST_F(EnemyTest, CallingAStateItIsAlreadyInChangesNothing) {
    MiniGameFourEnemy* enemy = spawn();
    harness.frames(20);  // two walking frames on
    const std::string walking = frameOf(enemy);
    enemy->walk();
    harness.frames(1);
    EXPECT_EQ(frameOf(enemy), walking);  // not back at the walk's first frame

    enemy->attack();
    harness.frames(30);
    const std::string attacking = frameOf(enemy);
    enemy->attack();
    harness.frames(1);
    EXPECT_EQ(frameOf(enemy), attacking);
    harness.seconds(0.34);
    EXPECT_EQ(attacks, 1);  // one attack ran its full length, not restarted

    ASSERT_EQ(enemy->decreaseHp(MiniGameFourEnemy::Head), MiniGameFourEnemy::kKilledByHead);
    harness.frames(30);
    const std::string falling = frameOf(enemy);
    enemy->die();
    harness.frames(1);
    EXPECT_EQ(frameOf(enemy), falling);
}

TEST_F(EnemyTest, TheFallCutsTheAttackShortThenLeavesTheListAndTheStage) {
    MiniGameFourEnemy* enemy = spawn();
    const ke::RefPtr<MiniGameFourEnemy> watch(enemy);
    enemy->attack();
    harness.seconds(0.5);  // in the middle of its first attack
    ASSERT_EQ(enemy->decreaseHp(MiniGameFourEnemy::Head), MiniGameFourEnemy::kKilledByHead);
    EXPECT_EQ(enemy->getState(), MiniGameFourEnemy::kDying);
    EXPECT_EQ(frameOf(enemy), "minigames/mg4_enemy_22.png");

    // Still counted while falling: 15 frames of 1/12 s.
    harness.seconds(1.2);
    EXPECT_EQ(MiniGameFour::_target.size(), 1u);
    EXPECT_EQ(enemy->getParent(), stage);
    EXPECT_EQ(deaths, 0);
    harness.seconds(0.1);
    EXPECT_TRUE(MiniGameFour::_target.empty());
    EXPECT_EQ(watch->getParent(), nullptr);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(frameOf(watch.get()), "minigames/mg4_enemy_36.png");  // the last frame stays
    harness.seconds(2);
    EXPECT_EQ(attacks, 0);
    EXPECT_EQ(deaths, 1);
}

TEST_F(EnemyTest, FifteenBodyHitsOrOneHeadHitKillAndBeingHitDoesNotPushItBack) {
    MiniGameFourEnemy* enemy = spawn();
    harness.frames(10);
    for (int hit = 1; hit < 15; ++hit) {
        ASSERT_EQ(enemy->decreaseHp(MiniGameFourEnemy::Body), MiniGameFourEnemy::kAlive) << hit;
    }
    EXPECT_EQ(enemy->getHp(), 20);
    EXPECT_EQ(enemy->getState(), MiniGameFourEnemy::kWalking);
    // Still growing by the same factor every frame.
    const float before = enemy->getScaleX();
    harness.frames(1);
    EXPECT_FLOAT_EQ(enemy->getScaleX(), before * 1.005f);

    EXPECT_EQ(enemy->decreaseHp(MiniGameFourEnemy::Body), MiniGameFourEnemy::kKilledByBody);
    EXPECT_EQ(enemy->getState(), MiniGameFourEnemy::kDying);
    const float falling = enemy->getScaleX();
    harness.frames(10);
    EXPECT_FLOAT_EQ(enemy->getScaleX(), falling);  // a falling enemy comes no closer

    MiniGameFourEnemy* attacker = spawn();
    attacker->attack();
    EXPECT_EQ(attacker->decreaseHp(MiniGameFourEnemy::Body), MiniGameFourEnemy::kAlive);
    EXPECT_EQ(attacker->getState(), MiniGameFourEnemy::kAttacking);
    EXPECT_EQ(attacker->decreaseHp(MiniGameFourEnemy::Head), MiniGameFourEnemy::kKilledByHead);
    EXPECT_EQ(attacker->getInjuryResult(), MiniGameFourEnemy::kKilledByHead);
}

}  // namespace
