#pragma once
// Hostage rescue: sixty seconds of enemies and hostages popping up at random places. A tap fires
// one bullet of a ten-bullet magazine; enemies give points that grow with the kill chain, hostages
// cost one of three lives. The chain panel's bar drains between kills and breaks the chain when it
// runs empty. Tutorial (until skipped once), countdown, play, results board, then back to the
// chooser or round again through the countdown.
#include <optional>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "game/widgets/TovikDelegator.h"

namespace ke {
class Label;
class LoadingBar;
class Timeline;
struct Touch;
}  // namespace ke

class MiniGameOne : public ke::Layer, public TovikDelegator {
  public:
    static constexpr int kMagazineSize = 10;
    static constexpr int kPlaySeconds = 60;
    static constexpr int kLives = 3;
    static constexpr int kPlacementTries = 20;
    // How large a target at the far end of the street is against one at its near end.
    static constexpr float kFarScale = 0.55f;
    // A target's kind is its tag.
    static constexpr int kEnemyTag = 100;
    static constexpr int kHostageTag = 101;
    // The hub layers this game lays over itself, and the board's two buttons.
    static constexpr int kBoardTag = 102;
    static constexpr int kCountdownTag = 103;
    static constexpr int kTutorialTag = 104;
    static constexpr int kLeaveTag = 900;
    static constexpr int kRestartTag = 901;

    // An empty scene holding a new game; null when the game cannot be built.
    static ke::Scene* createScene();
    static MiniGameOne* create();
    bool init() override;

    // The tutorial until the player has once skipped it, else straight to the countdown.
    void onEntranceFinished() override;
    // Shoots, reloads or flashes the reload prompt; claims every touch but a miss.
    bool onTouchBegan(ke::Touch* touch) override;
    // Reports of the tutorial (104), the countdown (103) and the board's buttons (900, 901).
    void callback(int tag) override;

    // Clears the stage of targets and shows the countdown.
    void startCounting();
    // Resets every counter, the magazine and the life row, and starts the clock.
    void startGame();
    // The once-a-second clock; the elapsed time is not looked at.
    void updateTime(float elapsed);
    // A batch of up to count targets (fewer when places run out).
    void createTarget(int count);
    // One target standing at a random place on the street, smaller the farther it stands, its tap
    // box clear of every other target's; not yet on stage. Null when no try's depth had room or
    // the frame is not loaded.
    ke::Sprite* createTarget(const char* frameName, int tag);
    // Where targets' feet may stand, in this layer's space: the scene file's "node_street".
    const ke::Rect& getStreet() const { return street; }
    // The newest target under the finger, or null.
    ke::Sprite* getTouchedTarget(const ke::Touch* touch) const;
    bool isSpriteTouched(const ke::Touch* touch, const ke::Sprite* sprite) const;
    void enemyKilled(ke::Sprite* enemy);
    void hostageKilled(ke::Sprite* hostage);
    // A hostage whose time is up or whose hit animation ended leaves the targets and the stage.
    void onHostageRemoved(ke::Node* node);
    void reloadBullet();
    void onReloadedBullet();
    void notifyReload();
    // Shows the chain bar at percent and waits one drain step.
    void updateLoadingBar(float percent);
    void onLoadingBarUpdated();
    void eraseChainInfo();
    void gameOver();

    // --- what the player's game stands at
    const std::vector<ke::RefPtr<ke::Sprite>>& getTargets() const { return targets; }
    const std::vector<ke::RefPtr<ke::Sprite>>& getLifeIcons() const { return lifeIcons; }
    int getTimeLeft() const { return timeLeft; }
    int getScore() const { return score; }
    int getKills() const { return kills; }
    int getChain() const { return chain; }
    int getBestChain() const { return bestChain; }
    int getBullets() const { return bullets; }
    int getLives() const { return lives; }

  private:
    void loadSceneFile();
    // The x nearest wantedX, within the middle two thirds of the screen, where a figure of that
    // size with its feet at that height keeps its tap box clear of every target's; none when the
    // street has no room left at that depth.
    std::optional<float> clearSpotAcrossStreet(float wantedX, float feet, const ke::Size& size) const;
    void recoilHand();
    void playDeathAnimation(ke::Sprite* enemy);
    void showPoints(int points, const ke::Vec2& at);
    void showChain();
    void markLostLife();
    void clearLifeRow();
    void showBullets();
    void stopChainDrain();

    ke::Timeline* timeline = nullptr;                 // runs on the scene file's root, which this layer holds
    std::vector<ke::RefPtr<ke::Sprite>> targets;      // oldest first
    std::vector<ke::RefPtr<ke::Sprite>> lifeIcons;    // left to right
    std::vector<ke::RefPtr<ke::Sprite>> lifeMarkers;  // laid on the icons of lost lives
    ke::Size visibleSize;
    ke::Vec2 visibleOrigin;
    ke::Rect street;
    // Children of the scene file; null when the file lacks them.
    ke::Label* timerText = nullptr;
    ke::Label* infoText = nullptr;
    ke::Label* bulletText = nullptr;
    ke::Node* infoPanel = nullptr;
    ke::Node* hand = nullptr;
    ke::Sprite* reloadButton = nullptr;
    ke::LoadingBar* chainBar = nullptr;
    // The chain bar's fill, kept here as well so that the chain still runs out without the bar.
    float chainPercent = 0;
    bool isReloading = false;
    int timeLeft = kPlaySeconds;
    int bestChain = 0;
    int chain = 0;
    int bullets = kMagazineSize;
    int score = 0;
    // Nothing is played before the first countdown has ended.
    bool isGameOver = true;
    int kills = 0;
    int lives = kLives;
};
