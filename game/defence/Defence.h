#pragma once
// The defence game. The player's gun hand stands at the bottom of the screen; enemies appear small
// near the middle and grow as they come. Holding a finger down fires ten shots a second at it from
// a thirty-bullet magazine; head shots kill at once and build a streak, body hits wear an enemy
// down. Every enemy that has come close attacks every 0.833 s and costs 5 of the player's 100
// health; the game ends when the health is gone. The more enemies have fallen, the more may come
// at once. Tutorial (until skipped once), countdown, play, results board, then back to the chooser
// or round again through the countdown.
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/scene.h"
#include "game/defence/DefenceEnemy.h"
#include "game/widgets/TovikDelegator.h"

namespace ke {
class Label;
class ListView;
class LoadingBar;
class Sprite;
class Timeline;
class Widget;
struct Touch;
}  // namespace ke

class MiniGameFour : public ke::Layer, public TovikDelegator {
  public:
    static constexpr int kMagazineSize = 30;
    static constexpr int kFullHp = 100;
    static constexpr int kHpPerAttack = 5;
    // The kill feed's longest length.
    static constexpr int kFeedLength = 7;
    // The hub layers this game lays over itself, and the board's two buttons.
    static constexpr int kBoardTag = 100;
    static constexpr int kCountdownTag = 101;
    static constexpr int kTutorialTag = 102;
    static constexpr int kLeaveTag = 900;
    static constexpr int kRestartTag = 901;
    // bulletsLeft while the reload animation runs: the magazine counts as empty.
    static constexpr int kReloading = -2;
    static constexpr float kFireInterval = 0.1f;
    static constexpr float kSpawnInterval = 0.5f;
    static constexpr float kFeedDrainInterval = 5.0f;

    // The live enemies of the game on stage, oldest first; each one held.
    static std::vector<ke::RefPtr<MiniGameFourEnemy>> _target;

    // A new scene holding one game; null when the game cannot be built.
    static ke::Scene* createScene();
    static MiniGameFour* create();
    MiniGameFour();
    ~MiniGameFour() override;
    bool init() override;

    // The tutorial until the player has once skipped it, else straight to the countdown.
    void onEntranceFinished() override;
    // The game's enemies leave the class-wide list with the game, so none of them is held, hit or
    // counted by the next game.
    void onLeaveStage() override;
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchMoved(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    void onTouchCancelled(ke::Touch* touch) override;
    // Reports of the tutorial (102), the countdown (101) and the board's buttons (900, 901).
    void callback(int tag) override;

    void startCounting();
    void startGame();
    // One more enemy when fewer than maxEnemies are on stage.
    void createEnemy();
    void gameOver();

    // One shot while the finger is down (every 0.1 s), a new enemy when there is room (every
    // 0.5 s), the oldest kill-feed line out (every 5 s).
    void updateFire(float elapsed);
    void updateTime(float elapsed);
    void updateMessage(float elapsed);

    void reloadBullet(ke::Node* tapped);
    void reloadBulletEndCall();
    // An enemy's attack landed.
    void enemyAttackMsgCall();
    // One kill-feed line, not yet in the feed; null without its scene file.
    ke::Widget* createMsgItem(bool headShot, int bonus);
    // Scales a backdrop to cover the screen.
    void setFullContentSize(ke::Sprite* sprite);
    bool isSpriteTouched(const ke::Touch* touch, const ke::Sprite* sprite) const;
    // A uniform whole number from low to high inclusive.
    int getRandom(int low, int high) const;

    // --- what the player's game stands at
    int getPlayerHp() const { return playerHp; }
    int getScore() const { return score; }
    int getKills() const { return kills; }
    int getHeadShots() const { return headShots; }
    int getHeadShotStreak() const { return headShotStreak; }
    int getBulletsLeft() const { return bulletsLeft; }
    int getMaxEnemies() const { return maxEnemies; }
    int getEnemiesDown() const { return enemiesDown; }
    bool getIsFiring() const { return isFiring; }
    bool getIsGameOver() const { return isGameOver; }
    const ke::Vec2& getAimPoint() const { return aimPoint; }
    ke::ListView* getKillList() const { return killList; }
    const ke::Sprite* getCover() const { return cover; }
    float getCoverFoot() const { return coverFoot; }

  private:
    void loadSceneFile();
    void addBackground();
    // The wall the enemies come from behind, across the strip where they appear.
    void addCover();
    // Puts the wall in the drawing order between the enemies that have come past it and the rest.
    void keepCoverOrder();
    // The player's own sandbags along the bottom of the screen, between the panels.
    void addSandbags();
    // The wall and the sandbags in the light of the backdrop drawn.
    void lightCover(const ke::Color3B& light);
    void showBullets();
    void showHp();
    void recoilHand();
    void flashMuzzle();
    // The oldest enemy under the aim that is not falling, or null.
    MiniGameFourEnemy* enemyUnderAim() const;
    void headShot(MiniGameFourEnemy* enemy);
    void bodyHit(MiniGameFourEnemy* enemy);
    void addKillMessage(bool headShot, int bonus);
    void showFloatingNumber(int number);
    // A picture that pops up from nothing at a point, then fades and goes.
    void popUp(const char* frameName, const ke::Vec2& at, float seconds);

    int playerHp = kFullHp;
    ke::LoadingBar* hpBar = nullptr;
    int magazineSize = kMagazineSize;
    ke::Node* sceneRoot = nullptr;
    ke::Timeline* handTimeline = nullptr;  // runs on the hand, which the scene file holds
    ke::ListView* killList = nullptr;
    int headShotStreak = 0;
    ke::Size visibleSize;
    ke::Vec2 visibleOrigin;
    int score = 0;
    int kills = 0;
    int headShots = 0;
    bool isFiring = false;
    int bulletsLeft = kMagazineSize;
    int maxEnemies = 1;
    int enemiesDown = 0;
    int nextEnemyZ = 0;
    ke::Vec2 aimPoint;
    ke::Label* bulletText = nullptr;
    ke::Sprite* reloadButton = nullptr;
    ke::Node* hand = nullptr;
    bool isGameOver = false;
    ke::Sprite* cover = nullptr;  // a child of this layer
    float coverFoot = 0;          // where the wall stands on the ground, in this layer
};
