#pragma once
// The sniper game. A panorama larger than the screen pans under a crosshair fixed at the centre;
// one enemy at a time hides in one of its eleven places and keeps firing and throwing grenades,
// some of which hurt. Arrows at the edges point to it while it is out of sight. The shoot button
// fires at whatever lies under the crosshair (every hit kills, head shots in a row score more);
// the aim button switches a three-times scope on and off. No clock: the game ends when the
// player's health is gone. Tutorial (until skipped once), countdown, play, results board, then
// back to the chooser or round again through the countdown.
#include <array>

#include "engine/base/geometry.h"
#include "engine/core/scene.h"
#include "game/widgets/TovikDelegator.h"

namespace ke {
class ImageView;
class ListView;
class LoadingBar;
class Sprite;
class Timeline;
class Widget;
struct Touch;
}  // namespace ke

class MiniGameFiveEnemy;

class MiniGameFive : public ke::Layer, public TovikDelegator {
  public:
    static constexpr int kHidingPlaces = 11;
    static constexpr int kFullHealth = 100;
    static constexpr int kShotDamage = 5;
    static constexpr int kGrenadeDamage = 8;
    static constexpr float kScopeZoom = 3.0f;
    // The hub layers this game lays over itself, and the board's two buttons.
    static constexpr int kBoardTag = 100;
    static constexpr int kCountdownTag = 101;
    static constexpr int kTutorialTag = 102;
    static constexpr int kLeaveTag = 900;
    static constexpr int kRestartTag = 901;
    // Direction arrows, by where the enemy is.
    enum Arrow : int { kNoArrow = 0, kArrowUp = 1, kArrowDown = 2, kArrowLeft = 3, kArrowRight = 4 };

    // An empty scene holding a new game; null when the game cannot be built.
    static ke::Scene* createScene();
    // Null when the scene file, its panorama or every hiding place is missing: there would be
    // nothing to play.
    static MiniGameFive* create();
    MiniGameFive();
    bool init() override;

    // The tutorial until the player has once skipped it, else straight to the countdown.
    void onEntranceFinished() override;
    // Drops the shared animations, so that the next game builds the enemy's again.
    void onLeaveStage() override;
    // Keeps the panorama over the whole screen.
    void update(float dt) override;
    // Every touch is taken; only its moves do something.
    bool onTouchBegan(ke::Touch* touch) override;
    // Pans the panorama against the finger, half as fast in the scope.
    void onTouchMoved(ke::Touch* touch) override;
    // Reports of the tutorial (102), the countdown (101) and the board's buttons (900, 901).
    void callback(int tag) override;

    void startCounting();
    // Resets the counters (not the head-shot streak), the health bar and the kill feed, and puts
    // the first enemy in place.
    void startGame();
    // The next enemy, in another hiding place than the last one.
    void createEnemy();
    void gameOver();

    void shootBtnCall(ke::Widget* sender);
    void aimBtnCall(ke::Widget* sender);
    void closeSniperScoper();
    void sniperScopeEndCall();
    void shootEndCall();
    // Shakes the panorama for half a second.
    void rockScene();
    void playerInjured(int damage);
    // Every second while a game runs: an arrow towards an enemy out of sight.
    void updateArrow(float elapsed);
    // Every five seconds while a game runs: the kill feed loses its oldest item.
    void updateMessage(float elapsed);
    void showDirArrowAction(int direction);
    void playShootSound();
    void playMissSound();
    ke::Widget* createMsgItem(bool headShot, int bonus);
    static int getRandom(int low, int high);

    // --- what the player's game stands at
    // Which arrow, if any, points from the screen's centre to the current enemy now.
    int arrowTowardsEnemy() const;
    MiniGameFiveEnemy* getCurrentEnemy() const { return currentEnemy; }
    ke::ImageView* getPanorama() const { return panorama; }
    // The panorama's scale with the bare eye: above 1 on screens so wide or tall that the panorama
    // at its own size would keep hiding places near its ends out of the crosshair's reach.
    float getViewScale() const { return viewScale; }
    ke::Sprite* getCrosshair() const { return crosshair; }
    ke::Sprite* getScopeOverlay() const { return scopeOverlay; }
    ke::ListView* getKillList() const { return killList; }
    ke::LoadingBar* getHpBar() const { return hpBar; }
    const ke::Vec2& getScreenCentre() const { return screenCentre; }
    int getPlayerHp() const { return playerHp; }
    int getScore() const { return score; }
    int getKills() const { return kills; }
    int getHeadShots() const { return headShots; }
    int getHeadShotStreak() const { return headShotStreak; }
    int getLastSlot() const { return lastSlot; }
    bool isScopeOn() const { return isScoped; }
    bool isShootingNow() const { return isShooting; }
    bool isOver() const { return isGameOver; }

  private:
    bool loadSceneFile();
    // False when no hiding place is left for the enemies.
    bool findHidingPlaces();
    void fitViewToHidingPlaces();
    void placePanel();
    void listenToEnemies();
    void shootAt(const ke::Vec2& aim);
    void headShot(MiniGameFiveEnemy* enemy);
    void bodyHit(MiniGameFiveEnemy* enemy);
    void showBanner();
    void showInjury();
    void keepPanoramaOnScreen();

    ke::Size visibleSize;
    ke::Vec2 visibleOrigin;
    ke::Vec2 screenCentre;
    int playerHp = kFullHealth;
    // Children of the scene file, held by it; null when the file lacks them.
    ke::LoadingBar* hpBar = nullptr;
    ke::Node* sceneRoot = nullptr;
    ke::Node* hand = nullptr;
    ke::Timeline* handTimeline = nullptr;  // runs on the hand
    ke::ListView* killList = nullptr;
    ke::ImageView* panorama = nullptr;
    std::array<ke::Node*, kHidingPlaces + 1> hidingPlaces{};  // by number, from 1
    float viewScale = 1.0f;
    int headShotStreak = 0;
    bool isShooting = false;
    // While the view rocks after a shot, what keeping it on the screen took off the rock's moves;
    // given back when the last rock ends, so the view comes back where the player had it.
    int rocksRunning = 0;
    ke::Vec2 rockCorrection;
    bool isScoped = false;
    ke::Sprite* crosshair = nullptr;
    ke::Sprite* scopeOverlay = nullptr;
    // Held by its hiding place. A hit enemy stops being the current one at once, so this never
    // points at an enemy that has taken itself away.
    MiniGameFiveEnemy* currentEnemy = nullptr;
    int score = 0;
    int kills = 0;
    int headShots = 0;
    int lastSlot = 0;
    bool isGameOver = false;
    // The enemies' four events are listened to from the first game on, once.
    bool listening = false;
};
