#pragma once
// The results board a mini game lays over itself at game over: it darkens the game, brings in the
// game's logo over turning rays, reveals up to three tally rows one after another, then a home
// button (900) and a restart button (901), and after some games a rate window (902) or a more-guns
// window (903). It never changes the screen and never removes itself: every button tap goes back to
// the game, which decides.
//
// How a game uses it: create(this), setTag, addElement once per row, setBoardInfo(leaderboard id,
// score), addChild. The reveal starts as soon as it is on the running game.
#include <array>
#include <string>

#include "engine/base/geometry.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "game/widgets/ConfirmDelegator.h"
#include "game/widgets/TovikDelegator.h"

namespace ke {
class BitmapLabel;
class Sprite;
}  // namespace ke

class TovikButton;

class ScoreBoardLayer : public ke::LayerColor, public TovikDelegator, public ConfirmDelegator {
  public:
    static constexpr int kHomeTag = 900;
    static constexpr int kRestartTag = 901;
    static constexpr int kRateWindowTag = 902;
    static constexpr int kMoreGunsWindowTag = 903;
    static constexpr int kRowCount = 3;
    static constexpr int kMaxElements = 5;

    // Null only when the layer itself cannot be made; a missing or broken scene file gives a bare
    // dark overlay instead.
    static ScoreBoardLayer* create(TovikDelegator* delegator);
    bool init() override;

    // Fills the next tally row with a frame of the sprite-frame cache and a number. The third and
    // later calls all fill the last row; calls after the fifth are ignored.
    void addElement(const char* frameName, int value);
    // Keeps the leaderboard id for the board's events and reports the score. Once, after the rows.
    void setBoardInfo(const char* leaderboardId, int score);

    // A board button was tapped.
    void callback(int tag) override;
    // A button of one of the board's windows was tapped.
    void callback(int windowTag, int buttonTag) override;
    virtual TovikDelegator* getTovikDelegator() const;
    virtual void setTovikDelegator(TovikDelegator* delegator);

    // Steps of the entrance, run by the board's own action sequence.
    void showAd();
    // 0, 1, 2: that row; 3: the two buttons; anything else: nothing.
    void displayScore(int step);
    void promote();

    void onEntranceFinished() override;
    void onLeaveStage() override;
    // Only the backdrop is dimmed: the logo, rows, buttons and windows are drawn at full strength.
    void visit(ke::Renderer& renderer, const ke::AffineTransform& parentWorld,
               uint8_t parentOpacity) override;

  private:
    void findRows(ke::Node* board);
    TovikButton* addButton(ke::Node* board, const char* holderName, const char* frameName, int tag);
    void sendEvent(const char* label, int value);

    TovikDelegator* tovikDelegator = nullptr;  // not owned; the game under the board
    std::string leaderboardId;
    TovikButton* homeButton = nullptr;
    TovikButton* restartButton = nullptr;
    int elementCount = 0;
    ke::Size visibleSize;
    ke::Node* logo = nullptr;
    ke::Node* rays = nullptr;
    ke::Node* trophy = nullptr;
    std::array<ke::Sprite*, kRowCount> rowTitles{};
    std::array<ke::BitmapLabel*, kRowCount> rowValues{};
    ke::TouchSubscription blocker;  // on the root: nothing under the board takes a touch
};
