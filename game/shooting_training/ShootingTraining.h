#pragma once
// Shooting training: a timed target range. Six targets stand on the range, a few shown at a time;
// a shot scores 1 to 100 by how close it lands to the target's centre, a hit target breaks and
// new ones are shown in its place, more at once as time runs out. Ten bullets a magazine and an
// instant reload; no lives. Tutorial (until skipped once), countdown, 61 seconds of play, results
// board, then back to the chooser or round again through the countdown.
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "game/widgets/TovikDelegator.h"

namespace ke {
class Label;
class Timeline;
struct Touch;
}  // namespace ke

class MiniGameTwo : public ke::Layer, public TovikDelegator {
  public:
    static constexpr int kMagazineSize = 10;
    static constexpr int kPlaySeconds = 60;
    static constexpr int kTargetCount = 6;
    // A shot scoring more than this is a nice shot.
    static constexpr int kNiceShotAbove = 84;
    // The hub layers this game lays over itself, and the board's two buttons.
    static constexpr int kBoardTag = 102;
    static constexpr int kCountdownTag = 103;
    static constexpr int kTutorialTag = 104;
    static constexpr int kLeaveTag = 900;
    static constexpr int kRestartTag = 901;

    // An empty scene holding a new game; null when the game cannot be built.
    static ke::Scene* createScene();
    static MiniGameTwo* create();
    bool init() override;

    // Starts the range's looping "move" animation, which runs for as long as the game is shown.
    void onEnterStage() override;
    // Takes the touches, then the tutorial until the player has once skipped it, else the countdown.
    void onEntranceFinished() override;
    // Reloads, shoots or flashes the reload prompt; claims every touch.
    bool onTouchBegan(ke::Touch* touch) override;
    // Reports of the tutorial (104), the countdown (103) and the board's buttons (900, 901).
    void callback(int tag) override;

    // "1:00" on the clock and the countdown; the targets stay as they are.
    void startCounting();
    // Resets every counter and the magazine, shows the first targets and starts the clock.
    void startGame();
    // Collects "target_1" ... "target_6" of the range; a missing one leaves its slot empty.
    void initTargets();
    void setTarget(ke::Sprite* target);
    void setAllTargetHide();
    // Shows a random few targets, never the one numbered exclude (0 leaves none out).
    void createTargets(int exclude);
    // Shows target number 1 to 6 if it is hidden.
    void createTarget(int number);
    // Uniform from lower to upper, both included, from the C library's generator.
    static int getRandom(int lower, int upper);
    // Whether the touch lands on the sprite as the player sees it drawn.
    bool isSpriteTouched(const ke::Touch* touch, const ke::Sprite* sprite) const;
    // Fires one bullet at the touch.
    void selectSpriteForTouch(const ke::Touch* touch);
    void targetBreakAnim(ke::Sprite* target);
    // The once-a-second clock; the elapsed time is not looked at.
    void updateTime(float elapsed);
    void gameOver();

    // Points of a shot at distance from the centre of a target whose half diagonal is halfDiagonal:
    // 100 at the centre, falling straight to 1 at a corner and never below.
    static int pointsForShot(double distance, double halfDiagonal);
    // How many targets a draw may show at most with timeLeft seconds to go.
    static int targetBound(int timeLeft);
    // The rectangle a sprite covers on screen, in world coordinates.
    static ke::Rect hitRectOf(const ke::Node* sprite);

    // --- what the player's game stands at
    const std::vector<ke::RefPtr<ke::Sprite>>& getShownTargets() const { return shownTargets; }
    const std::vector<ke::RefPtr<ke::Sprite>>& getAllTargets() const { return allTargets; }
    int getTimeLeft() const { return timeLeft; }
    int getHits() const { return hits; }
    int getNiceShots() const { return niceShots; }
    int getScore() const { return score; }
    int getBullets() const { return bullets; }
    bool isOver() const { return isGameOver; }
    ke::Timeline* getMoveTimeline() const { return moveTimeline.get(); }

  private:
    void loadSceneFile();
    void recoilHand();
    void showPoints(int points, const ke::Vec2& at);
    void showBullets();
    void notifyReload();
    // Whether a draw may land on target number: it stands on the range and is not left out.
    bool isDrawable(int number, int exclude) const;

    std::vector<ke::RefPtr<ke::Sprite>> shownTargets;  // oldest first
    std::vector<ke::RefPtr<ke::Sprite>> allTargets;    // target number i is entry i - 1
    int timeLeft = kPlaySeconds;
    ke::Node* sceneRoot = nullptr;          // held by this layer
    ke::Node* background = nullptr;         // held by sceneRoot
    ke::RefPtr<ke::Timeline> moveTimeline;  // runs on sceneRoot
    bool rangeStarted = false;              // the timeline runs from the first stay on the stage
    ke::Size visibleSize;
    ke::Vec2 visibleOrigin;
    // Nothing is played before the first countdown has ended.
    bool isGameOver = true;
    int hits = 0;
    int niceShots = 0;
    int score = 0;
    int bullets = kMagazineSize;
    // Children of the scene file; null when the file lacks them.
    ke::Label* timerText = nullptr;
    ke::Label* bulletText = nullptr;
    ke::Node* hand = nullptr;
    ke::Sprite* reloadButton = nullptr;
    // A target missing from the range is reported once, not at every round.
    bool missingTargetsReported = false;
};
