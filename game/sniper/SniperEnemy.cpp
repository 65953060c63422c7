#include "game/sniper/SniperEnemy.h"

#include <cstdlib>

#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/ui/sprite_sheet.h"

namespace {

// --- what the enemy takes from the resources: frames of "minigames/minigame5.plist", which the
// game loads. Frames 13 to 15 aim and fire, 16 and 17 fall, 18 to 23 throw.
constexpr const char* kEnemyFramePattern = "minigames/mg5_enemy_%d.png";
constexpr const char* kStandingFrame = "minigames/mg5_enemy_13.png";
// Found by it in a script, as the defence game's enemies are.
constexpr const char* kName = "enemy";
constexpr int kAttackFirst = 13;
constexpr int kAttackLast = 15;
constexpr int kDieFirst = 16;
constexpr int kDieLast = 17;
constexpr int kGrenadeFirst = 18;
constexpr int kGrenadeLast = 23;

constexpr int kFewestActionsPerHit = 2;
constexpr int kMostActionsPerHit = 5;

}  // namespace

MiniGameFiveEnemy::~MiniGameFiveEnemy() = default;

int MiniGameFiveEnemy::getRandom(int low, int high) {
    return low + std::rand() % (high - low + 1);
}

void MiniGameFiveEnemy::initEnemy() {
    init();
    setName(kName);
    hitFlag = kNotHit;
    state = kNone;
    autorelease();
    scheduleUpdate();
    hitEvery = getRandom(kFewestActionsPerHit, kMostActionsPerHit);
}

ke::Size MiniGameFiveEnemy::standingSize() {
    const ke::SpriteFrame* frame = ke::SpriteFrameCache::get().getSpriteFrameByName(kStandingFrame);
    return frame ? frame->getOriginalSize() : ke::Size();
}

void MiniGameFiveEnemy::update(float dt) {
    ke::Sprite::update(dt);
    if (hitFlag != kNotHit) {
        die();
    }
    if (state == kNone) {
        attack();
    }
}

void MiniGameFiveEnemy::attack() {
    enterState(kAttacking);
}

void MiniGameFiveEnemy::grenade() {
    enterState(kThrowing);
}

void MiniGameFiveEnemy::die() {
    enterState(kDying);
}

void MiniGameFiveEnemy::enterState(int next) {
    if (state == next) {
        return;
    }
    state = next;
    // A fall cuts the running shot or throw short, so a hit enemy posts nothing more.
    stopAllActions();
    playFrameAction();
}

void MiniGameFiveEnemy::playFrameAction() {
    struct Clip {
        const char* name;
        int first;
        int last;
        void (MiniGameFiveEnemy::*end)();
    };
    Clip clip{};
    switch (state) {
        case kAttacking:
            clip = {kAnimationAttack, kAttackFirst, kAttackLast, &MiniGameFiveEnemy::attackEndCall};
            break;
        case kThrowing:
            clip = {kAnimationGrenade, kGrenadeFirst, kGrenadeLast, &MiniGameFiveEnemy::grenadeEndCall};
            break;
        case kDying:
            clip = {kAnimationDie, kDieFirst, kDieLast, &MiniGameFiveEnemy::dieEndCall};
            break;
        default:
            return;
    }
    ke::Animation* animation = ke::AnimationCache::get().getAnimation(clip.name);
    if (!animation) {
        animation = initFrameAction(clip.first, clip.last, clip.name);
    }
    const auto end = clip.end;
    ke::Action* ending = ke::act::call([this, end] { (this->*end)(); });
    // Without its frames the enemy still keeps the game's rhythm: it waits as long as the
    // animation would have lasted.
    const float seconds = kSecondsPerFrame * static_cast<float>(clip.last - clip.first + 1);
    ke::Action* shown = animation ? ke::act::animate(animation) : ke::act::delay(seconds);
    runAction(ke::act::sequence({shown, ending}));
}

ke::Animation* MiniGameFiveEnemy::initFrameAction(int first, int last, const std::string& name) {
    ke::Animation* animation = ke::createFrameAnimation(kEnemyFramePattern, first, last, kSecondsPerFrame);
    if (!animation) {
        return nullptr;
    }
    animation->setRestoreOriginalFrame(false);
    ke::AnimationCache::get().addAnimation(animation, name);
    return animation;
}

void MiniGameFiveEnemy::countAction(const char* hitEvent, const char* missEvent) {
    actionCount += 1;
    ke::Director::get().getEventDispatcher().post(actionCount % hitEvery == 0 ? hitEvent : missEvent);
}

void MiniGameFiveEnemy::attackEndCall() {
    if (fallsInstead()) {
        return;
    }
    countAction(kEventAttackHit, kEventAttackMiss);
    grenade();
}

void MiniGameFiveEnemy::grenadeEndCall() {
    if (fallsInstead()) {
        return;
    }
    countAction(kEventGrenadeHit, kEventGrenadeMiss);
    attack();
}

bool MiniGameFiveEnemy::fallsInstead() {
    // Hit in the frame its shot or throw ends, before its own update has seen the hit: the dead
    // enemy's bullet or grenade must not reach the player.
    if (hitFlag == kNotHit) {
        return false;
    }
    die();
    return true;
}

void MiniGameFiveEnemy::dieEndCall() {
    // The hiding place may hold the last reference: keep this enemy alive to the end of its own
    // call, so that setting the state below never writes to a freed enemy.
    const ke::RefPtr<MiniGameFiveEnemy> keep(this);
    removeFromParent(true);
    state = kNone;
}
