#pragma once
// One attacker of the defence game. It appears small near the middle of the screen and walks at
// the player by growing a little every frame; once close it attacks over and over, and every
// finished attack hurts the player. Shots take its hit points; when they run out it plays its fall
// and leaves. It tells the game only through the events "enemyAttackCall" and "enemyDieCall" and
// through the game's list of live enemies.
#include "engine/base/geometry.h"
#include "engine/core/sprite.h"

class MiniGameFourEnemy : public ke::Sprite {
  public:
    // Where a shot struck.
    enum InjuredType { Body = 0, Head = 1 };
    enum State { kNone = 0, kWalking = 1, kAttacking = 2, kDying = 3 };
    // What decreaseHp reports.
    static constexpr int kAlive = 0;
    static constexpr int kKilledByBody = 1;
    static constexpr int kKilledByHead = 2;
    static constexpr int kFullHp = 300;
    static constexpr float kStartScale = 0.3f;
    // Close enough to attack.
    static constexpr float kAttackScale = 2.0f;
    // Every frame of the approach brings it this much closer, whatever the frame's length.
    static constexpr float kGrowthPerFrame = 1.005f;
    static constexpr float kFrameDelay = 1.0f / 12;

    // Walking at kStartScale from position; autoreleased, updated every frame.
    static MiniGameFourEnemy* create(const ke::Vec2& position);
    using ke::Sprite::init;
    bool init(const ke::Vec2& position);
    ~MiniGameFourEnemy() override;

    // Grows while walking and starts attacking once close.
    void update(float dt) override;

    // Each does nothing in the state it would enter, so a running animation is never restarted.
    void walk();
    void attack();
    void die();
    // The frames first to last of the enemy's sheet at 12 a second, run as the state wants it.
    void playFrameAction(int first, int last);
    // One attack landed: the game hears of it and the next attack begins.
    void attackEndCall();
    // The fall is over: out of the game's list and off the stage, then the game hears of it.
    void dieEndCall();
    // Takes the hit points of a shot there; kAlive, or how it was killed.
    int decreaseHp(InjuredType where);

    int getState() const { return state; }
    int getHp() const { return hp; }
    int getInjuryResult() const { return injuryResult; }

  private:
    int state = kNone;
    int hp = kFullHp;
    int injuryResult = kAlive;
};
