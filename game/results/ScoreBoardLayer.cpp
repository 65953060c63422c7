#include "game/results/ScoreBoardLayer.h"

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/sprite.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/text.h"
#include "game/services/TovikManager.h"
#include "game/widgets/ConfirmNode.h"
#include "game/widgets/TovikButton.h"

namespace {

// --- what the board takes from the resources (frames of the menu's sheet "UIPlist.plist")
constexpr const char* kSceneBoard = "layer_score_board.csb";
constexpr const char* kSceneRateWindow = "node_window_rate.csb";
constexpr const char* kSceneMoreGunsWindow = "node_window_more_guns.csb";
constexpr const char* kChildBackdrop = "bg";
constexpr const char* kChildLogo = "logo";
constexpr const char* kChildRays = "radio_lays";
constexpr const char* kChildTrophy = "trophy";
constexpr const char* kChildBoard = "board";
constexpr const char* kChildRowTitle1 = "name_1";
constexpr const char* kChildRowTitle2 = "name_2";
constexpr const char* kChildRowTitle3 = "name_3";
constexpr const char* kChildRowValue1 = "score_1";
constexpr const char* kChildRowValue2 = "score_2";
constexpr const char* kChildRowValue3 = "score_3";
constexpr const char* kChildHomeHolder = "node_home";
constexpr const char* kChildRestartHolder = "node_restart";
constexpr const char* kFrameHome = "ui/btn_home.png";
constexpr const char* kFrameRestart = "ui/btn_restart.png";

constexpr const char* kRowTitles[ScoreBoardLayer::kRowCount] = {kChildRowTitle1, kChildRowTitle2,
                                                                kChildRowTitle3};
constexpr const char* kRowValues[ScoreBoardLayer::kRowCount] = {kChildRowValue1, kChildRowValue2,
                                                                kChildRowValue3};

constexpr const char* kEventCategory = "SCOREBOARD";
constexpr const char* kLabelEnter = "ENTER";
constexpr const char* kLabelLeave = "LEAVE";
constexpr const char* kLabelRestart = "RESTART";

constexpr uint8_t kBackdropOpacity = 180;

// The entrance, on the logo: it springs up from the centre, waits, asks for the advertisement,
// glides to the top right, then the rows, the buttons and at last a window come one by one.
// From the moment the board is added: advertisement 0.9 s, rows 1.6, 1.9, 2.2 s, buttons 2.8 s,
// window and counter 3.3 s.
constexpr float kLogoStartScale = 0.01f;
constexpr float kLogoRiseSeconds = 0.3f;
constexpr float kLogoRiseScale = 1.3f;
constexpr float kLogoHoldSeconds = 0.6f;
constexpr float kLogoGlideSeconds = 0.4f;
constexpr float kLogoGlideScale = 0.9f;
constexpr float kRowGapSeconds = 0.3f;
constexpr float kButtonsGapSeconds = 0.6f;
constexpr float kWindowGapSeconds = 0.5f;
constexpr int kButtonsStep = 3;

constexpr float kRaysTurnDegrees = 30.0f;
constexpr float kRaysTurnSeconds = 0.8f;

constexpr float kWindowScale = 0.7f;

// A board button that stays out of the way until the reveal shows it: a finger that lands where
// the home button will appear must not throw the player out of the results before they are read.
class BoardButton : public TovikButton {
  public:
    static BoardButton* create(const char* frameName, TovikDelegator* delegator) {
        return ke::makeAutoreleased<BoardButton>(std::string(frameName), delegator);
    }
    bool onTouchBegan(ke::Touch* touch) override { return isVisible() && TovikButton::onTouchBegan(touch); }
};

}  // namespace

ScoreBoardLayer* ScoreBoardLayer::create(TovikDelegator* delegator) {
    ScoreBoardLayer* board = ke::makeAutoreleased<ScoreBoardLayer>();
    if (!board) {
        return nullptr;
    }
    board->setTovikDelegator(delegator);
    return board;
}

bool ScoreBoardLayer::init() {
    if (!ke::LayerColor::init()) {
        return false;
    }
    setColor({0, 0, 0});
    setOpacity(kBackdropOpacity);
    visibleSize = ke::Director::get().getVisibleSize();
    const float w = visibleSize.width;
    const float h = visibleSize.height;

    // Without its scene file the board is only the darkened game (the engine has said why).
    ke::Node* root = ke::SceneFile::createNode(kSceneBoard);
    if (!root) {
        return true;
    }
    root->setPosition(0, 0);
    addChild(root);

    if (ke::Node* backdrop = root->getChildByName(kChildBackdrop)) {
        backdrop->setPosition(w / 2, h / 2);
    }
    logo = root->getChildByName(kChildLogo);
    if (logo) {
        logo->setPosition(w / 2, h / 2);
        logo->setScale(kLogoStartScale);
    } else {
        ke::log("%s: no \"%s\"; the board shows no rows, no buttons and no window", kSceneBoard, kChildLogo);
    }
    rays = root->getChildByName(kChildRays);
    if (rays) {
        rays->setPosition(w / 4, h / 2);
        rays->setVisible(false);
    }
    // The trophy stands still at the middle of the rays and comes with them.
    trophy = root->getChildByName(kChildTrophy);
    if (trophy) {
        trophy->setPosition(w / 4, h / 2);
        trophy->setVisible(false);
    }
    if (ke::Node* board = root->getChildByName(kChildBoard)) {
        board->setPosition(3 * w / 4, h / 2);
        findRows(board);
        homeButton = addButton(board, kChildHomeHolder, kFrameHome, kHomeTag);
        restartButton = addButton(board, kChildRestartHolder, kFrameRestart, kRestartTag);
    } else {
        ke::log("%s: no \"%s\"; the board shows no rows and no buttons", kSceneBoard, kChildBoard);
    }

    // Nothing drawn under the board takes a touch from now on, even before the buttons show; the
    // buttons and windows are drawn above the root and are asked first.
    blocker = ke::blockTouches(root);
    return true;
}

void ScoreBoardLayer::findRows(ke::Node* board) {
    for (int row = 0; row < kRowCount; ++row) {
        ke::Node* title = board->getChildByName(kRowTitles[row]);
        rowTitles[row] = dynamic_cast<ke::Sprite*>(title);
        if (rowTitles[row]) {
            rowTitles[row]->setVisible(false);
        } else {
            ke::log("%s: \"%s\" is %s; row %d goes without its title", kSceneBoard, kRowTitles[row],
                    title ? "not a sprite" : "missing", row + 1);
        }
        ke::Node* value = board->getChildByName(kRowValues[row]);
        rowValues[row] = dynamic_cast<ke::BitmapLabel*>(value);
        if (rowValues[row]) {
            rowValues[row]->setVisible(false);
        } else {
            ke::log("%s: \"%s\" is %s; row %d goes without its number", kSceneBoard, kRowValues[row],
                    value ? "not bitmap-font text" : "missing", row + 1);
        }
    }
}

TovikButton* ScoreBoardLayer::addButton(ke::Node* board, const char* holderName, const char* frameName,
                                        int tag) {
    ke::Node* holder = board->getChildByName(holderName);
    if (!holder) {
        ke::log("%s: no \"%s\" in \"%s\"; the board goes without that button", kSceneBoard, holderName,
                kChildBoard);
        return nullptr;
    }
    TovikButton* button = BoardButton::create(frameName, this);
    button->setTag(tag);
    button->setVisible(false);
    holder->addChild(button);
    return button;
}

void ScoreBoardLayer::addElement(const char* frameName, int value) {
    if (elementCount >= kMaxElements) {
        return;
    }
    // The first two calls fill the first two rows; every later one the last row.
    const int row = elementCount < kRowCount - 1 ? elementCount : kRowCount - 1;
    if (rowTitles[row] && frameName) {
        rowTitles[row]->setSpriteFrame(std::string(frameName));
    }
    if (rowValues[row]) {
        rowValues[row]->setString(std::to_string(value));
    }
    ++elementCount;
}

void ScoreBoardLayer::setBoardInfo(const char* id, int score) {
    leaderboardId = id ? id : "";
    TovikManager* services = TovikManager::getInstance();
    services->reportScore(score, leaderboardId.c_str());
    sendEvent(kLabelEnter, score);
}

void ScoreBoardLayer::sendEvent(const char* label, int value) {
    TovikManager::getInstance()->analytics(kEventCategory, leaderboardId.c_str(), label, value);
}

void ScoreBoardLayer::onEntranceFinished() {
    ke::LayerColor::onEntranceFinished();
    if (!logo) {
        return;
    }
    namespace act = ke::act;
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    logo->runAction(act::sequence({
        act::spawn({act::ease(ke::Ease::kBackOut, act::scaleTo(kLogoRiseSeconds, kLogoRiseScale)),
                    act::ease(ke::Ease::kBackOut, act::moveBy(kLogoRiseSeconds, {0, h / 4}))}),
        act::delay(kLogoHoldSeconds),
        act::call([this] { showAd(); }),
        act::spawn(
            {act::moveBy(kLogoGlideSeconds, {w / 4, 0}), act::scaleTo(kLogoGlideSeconds, kLogoGlideScale)}),
        act::delay(kRowGapSeconds),
        act::call([this] { displayScore(0); }),
        act::delay(kRowGapSeconds),
        act::call([this] { displayScore(1); }),
        act::delay(kRowGapSeconds),
        act::call([this] { displayScore(2); }),
        act::delay(kButtonsGapSeconds),
        act::call([this] { displayScore(kButtonsStep); }),
        act::delay(kWindowGapSeconds),
        act::call([this] { promote(); }),
    }));
}

void ScoreBoardLayer::onLeaveStage() {
    ke::LayerColor::onLeaveStage();
    TovikManager::getInstance()->hideNativeAd();
}

void ScoreBoardLayer::visit(ke::Renderer& renderer, const ke::AffineTransform& parentWorld,
                            uint8_t parentOpacity) {
    if (!isVisible()) {
        return;
    }
    // The engine hands a node's opacity down to its children; the board's 180 is the darkening of
    // the game alone, so its contents get what the board itself was given.
    const ke::AffineTransform world = parentWorld * getNodeToParentTransform();
    const uint8_t dimmed =
        static_cast<uint8_t>((static_cast<unsigned>(getOpacity()) * parentOpacity + 127) / 255);
    const std::vector<ke::Node*>& children = getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        children[i]->visit(renderer, world, parentOpacity);
    }
    draw(renderer, world, dimmed);
    for (; i < children.size(); ++i) {
        children[i]->visit(renderer, world, parentOpacity);
    }
}

void ScoreBoardLayer::showAd() {
    TovikManager::getInstance()->showNativeAd();
    if (rays) {
        rays->setVisible(true);
        rays->runAction(ke::act::repeatForever(ke::act::rotateBy(kRaysTurnSeconds, kRaysTurnDegrees)));
    }
    if (trophy) {
        trophy->setVisible(true);
    }
}

void ScoreBoardLayer::displayScore(int step) {
    if (step >= 0 && step < kRowCount) {
        // A row shows whether or not the game filled it.
        if (rowTitles[step]) {
            rowTitles[step]->setVisible(true);
        }
        if (rowValues[step]) {
            rowValues[step]->setVisible(true);
        }
        return;
    }
    if (step == kButtonsStep) {
        if (homeButton) {
            homeButton->setVisible(true);
        }
        if (restartButton) {
            restartButton->setVisible(true);
        }
    }
}

void ScoreBoardLayer::promote() {
    TovikManager* services = TovikManager::getInstance();
    // Rating comes first: at counters where both are due only the rate window shows. Both read the
    // counter before this game's increment.
    ConfirmNode* window = nullptr;
    if (services->isRating()) {
        window = ConfirmNode::createConfirmNode(kSceneRateWindow, this);
        if (window) {
            window->setTag(kRateWindowTag);
        }
    } else if (services->isPromoting()) {
        window = ConfirmNode::createConfirmNode(kSceneMoreGunsWindow, this);
        if (window) {
            window->setTag(kMoreGunsWindowTag);
        }
    }
    if (window) {
        const ke::Size size = ke::Director::get().getVisibleSize();
        // Over the rays and the trophy, so the tally stays readable beside it.
        window->setPosition(size.width / 4, size.height / 2);
        window->setScale(kWindowScale);
        addChild(window);
    }
    services->increaseGameCounter();
}

void ScoreBoardLayer::callback(int tag) {
    if (tag == kHomeTag) {
        sendEvent(kLabelLeave, kHomeTag);
    } else if (tag == kRestartTag) {
        sendEvent(kLabelRestart, kRestartTag);
    }
    if (tovikDelegator) {
        // A restart removes the board from inside the game's answer.
        const ke::RefPtr<ScoreBoardLayer> keepAlive(this);
        tovikDelegator->callback(tag);
    }
}

void ScoreBoardLayer::callback(int windowTag, int buttonTag) {
    TovikManager* services = TovikManager::getInstance();
    if (windowTag == kRateWindowTag) {
        if (buttonTag == ConfirmNode::kGoTag) {
            services->openRate();
        }
    } else if (windowTag == kMoreGunsWindowTag) {
        if (buttonTag == ConfirmNode::kGoTag) {
            services->openAppStore();
        }
    } else {
        return;
    }
    // Whichever button it was, the window has done its job.
    removeChildByTag(windowTag, true);
}

TovikDelegator* ScoreBoardLayer::getTovikDelegator() const {
    return tovikDelegator;
}

void ScoreBoardLayer::setTovikDelegator(TovikDelegator* delegator) {
    tovikDelegator = delegator;
}
