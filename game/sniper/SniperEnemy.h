#pragma once
// The one enemy of the sniper game at a time. From the moment it stands in its hiding place it
// fires (0.9 s) and throws a grenade (1.8 s) in turn, for ever; every hitEvery-th of those actions
// hurts the player, the others miss. It only says so through a custom event without payload, and
// the game takes the health points and plays the sounds. Once the game marks it as hit, it plays
// its fall and takes itself out of its hiding place.
#include <string>

#include "engine/core/sprite.h"

class MiniGameFiveEnemy : public ke::Sprite {
  public:
    enum State : int { kNone = 0, kAttacking = 1, kThrowing = 2, kDying = 3 };
    enum Hit : int { kNotHit = 0, kBodyHit = 1, kHeadHit = 2 };

    // What the enemy tells the game, each after the matching animation has ended.
    static constexpr const char* kEventAttackHit = "enemyAttackCall";
    static constexpr const char* kEventAttackMiss = "enemyAttackMissCall";
    static constexpr const char* kEventGrenadeHit = "enemyGrenadeCall";
    static constexpr const char* kEventGrenadeMiss = "enemyGrenadeMissCall";
    // The enemy's animations, by the name they are shared under.
    static constexpr const char* kAnimationAttack = "attack";
    static constexpr const char* kAnimationGrenade = "grenade";
    static constexpr const char* kAnimationDie = "die";
    static constexpr float kSecondsPerFrame = 0.3f;

    MiniGameFiveEnemy() = default;
    ~MiniGameFiveEnemy() override;

    // An empty sprite (its first animation frame gives it its picture), not hit, doing nothing
    // yet, handed to the autorelease pool, updated every frame, and drawn to hit every 2 to 5
    // actions. The game then adds it to a hiding place.
    void initEnemy();
    // The size the enemy takes in its hiding place, centred on it: its first aiming frame's. Zero
    // when the sheet lacks that frame.
    static ke::Size standingSize();

    // Each does nothing when the enemy is at it already; otherwise it stops what the enemy was
    // doing and starts the matching animation.
    void attack();
    void grenade();
    void die();
    // The animation of the current state, followed by its end call; nothing in state kNone.
    void playFrameAction();
    // The frames first to last of the sheet, 0.3 s each, played once and ending on the last one,
    // stored in the shared animation cache under name. Null when none of the frames is loaded.
    static ke::Animation* initFrameAction(int first, int last, const std::string& name);
    void attackEndCall();
    void grenadeEndCall();
    void dieEndCall();

    // A hit enemy dies; an idle one attacks.
    void update(float dt) override;

    static int getRandom(int low, int high);

    int getHitFlag() const { return hitFlag; }
    // Any value but kNotHit makes the enemy die on its next frame.
    void setHitFlag(int flag) { hitFlag = flag; }
    int getState() const { return state; }
    int getActionCount() const { return actionCount; }
    int getHitEvery() const { return hitEvery; }
    // Values below 1 count as 1 (every action hits): a count must divide by it.
    void setHitEvery(int every) { hitEvery = every < 1 ? 1 : every; }

  private:
    // Posts the hit or the miss event of the action that has just ended.
    void countAction(const char* hitEvent, const char* missEvent);
    // A hit enemy falls at once instead of letting its action land; false when not hit.
    bool fallsInstead();
    void enterState(int next);

    int hitFlag = kNotHit;
    int state = kNone;
    int actionCount = 0;
    int hitEvery = 1;
};
