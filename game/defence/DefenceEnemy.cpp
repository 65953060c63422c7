#include "game/defence/DefenceEnemy.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "game/defence/Defence.h"

namespace {

// --- what the enemy takes from the resources (the sheet is loaded by the game): the frames
// "minigames/mg4_enemy_1.png" to "minigames/mg4_enemy_36.png"
constexpr const char* kEnemyFramePattern = "minigames/mg4_enemy_%d.png";

// Frame numbers of the three animations in the sheet.
constexpr int kWalkFirst = 1;
constexpr int kWalkLast = 11;
constexpr int kAttackFirst = 12;
constexpr int kAttackLast = 21;
constexpr int kDieFirst = 22;
constexpr int kDieLast = 36;

constexpr int kBodyDamage = 20;
constexpr int kHeadDamage = 300;

}  // namespace

MiniGameFourEnemy* MiniGameFourEnemy::create(const ke::Vec2& position) {
    return ke::makeAutoreleased<MiniGameFourEnemy>(position);
}

bool MiniGameFourEnemy::init(const ke::Vec2& position) {
    // No picture of its own: the first frame of the walk supplies it.
    if (!ke::Sprite::init()) {
        return false;
    }
    // By this name a test or a scripted player finds an enemy to aim at.
    setName("enemy");
    setPosition(position);
    setScale(kStartScale);
    walk();
    scheduleUpdate();
    return true;
}

MiniGameFourEnemy::~MiniGameFourEnemy() = default;

void MiniGameFourEnemy::update(float dt) {
    (void)dt;
    if (state != kWalking) {
        return;
    }
    setScale(getScaleX() * kGrowthPerFrame);
    if (getScaleX() >= kAttackScale) {
        attack();
    }
}

void MiniGameFourEnemy::walk() {
    if (state == kWalking) {
        return;
    }
    state = kWalking;
    stopAllActions();
    playFrameAction(kWalkFirst, kWalkLast);
}

void MiniGameFourEnemy::attack() {
    if (state == kAttacking) {
        return;
    }
    state = kAttacking;
    stopAllActions();
    playFrameAction(kAttackFirst, kAttackLast);
}

void MiniGameFourEnemy::die() {
    if (state == kDying) {
        return;
    }
    state = kDying;
    stopAllActions();
    playFrameAction(kDieFirst, kDieLast);
}

void MiniGameFourEnemy::playFrameAction(int first, int last) {
    std::vector<std::string> names;
    for (int frame = first; frame <= last; ++frame) {
        char name[64];
        std::snprintf(name, sizeof name, kEnemyFramePattern, frame);
        names.emplace_back(name);
    }
    ke::Animation* animation = ke::Animation::createWithFrameNames(names, kFrameDelay);
    if (!animation) {
        return;
    }
    using namespace ke::act;
    switch (state) {
        case kWalking:
            runAction(repeatForever(animate(animation)));
            return;
        case kAttacking:
            runAction(sequence({animate(animation), call([this] { attackEndCall(); })}));
            return;
        case kDying:
            runAction(sequence({animate(animation), call([this] { dieEndCall(); })}));
            return;
        default:
            return;
    }
}

void MiniGameFourEnemy::attackEndCall() {
    ke::Director::get().getEventDispatcher().post("enemyAttackCall");
    state = kNone;
    attack();
}

void MiniGameFourEnemy::dieEndCall() {
    // Leaving the list and the stage drops every reference but the frame's own: the enemy lives
    // on to the end of the frame, past this call of its own action.
    ke::keepUntilFrameEnd(this);
    std::vector<ke::RefPtr<MiniGameFourEnemy>>& live = MiniGameFour::_target;
    const auto it = std::find(live.begin(), live.end(), this);
    if (it != live.end()) {
        live.erase(it);
    }
    removeFromParent(true);
    ke::Director::get().getEventDispatcher().post("enemyDieCall");
}

int MiniGameFourEnemy::decreaseHp(InjuredType where) {
    switch (where) {
        case Body:
            hp -= kBodyDamage;
            injuryResult = kKilledByBody;
            break;
        case Head:
            hp -= kHeadDamage;
            injuryResult = kKilledByHead;
            break;
        default:
            break;
    }
    if (hp > 0) {
        injuryResult = kAlive;
    } else {
        unscheduleUpdate();
        die();
    }
    return injuryResult;
}
