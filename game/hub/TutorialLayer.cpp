#include "game/hub/TutorialLayer.h"

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"
#include "game/services/TovikManager.h"
#include "game/widgets/TovikButton.h"

namespace {

// --- what the overlay takes from the resources (the scene file is the game's own)
constexpr const char* kSheetUi = "UIPlist.plist";
constexpr const char* kFrameSkip = "mg_skip_tutorial.png";
constexpr const char* kPictureHand = "minigames/tutorial_hand.png";
// Markers of the game's own file (each game's page names the ones it needs, see the header).
constexpr const char* kMarkerTap = "node_tap";
constexpr const char* kMarkerDragFrom = "node_drag_from";
constexpr const char* kMarkerDragTo = "node_drag_to";

// The fingertip in the hand's picture: a quarter in from the left and a quarter down from the top.
const ke::Vec2 kHandFingertip(0.25f, 0.75f);
// A drag's hand rests lifted at the end of its path, then fades out and back in at its start.
constexpr float kHandLiftedSeconds = 0.3f;
constexpr float kHandFadeSeconds = 0.15f;

constexpr uint8_t kBackdropOpacity = 180;
constexpr float kSkipMargin = 10;  // the skip button's top-right corner, inside the screen's

}  // namespace

TutorialLayer* TutorialLayer::create(const std::string& csbPath, const std::string& key,
                                     TovikDelegator* delegator) {
    TutorialLayer* layer = ke::makeAutoreleased<TutorialLayer>();
    if (!layer) {
        return nullptr;
    }
    layer->setCsbPath(csbPath);
    layer->setKey(key);
    layer->setTovikDelagator(delegator);
    layer->addContent();
    return layer;
}

bool TutorialLayer::init() {
    if (!ke::LayerColor::init()) {
        return false;
    }
    setColor({0, 0, 0});
    setOpacity(kBackdropOpacity);
    // The skip button is drawn above the backdrop and asked first; every other touch stops here.
    setTouchEnabled(true, true);
    return true;
}

void TutorialLayer::addContent() {
    ke::Node* root = ke::SceneFile::createNode(csbPath);
    if (!root) {
        return;  // the engine has named the file; the dark overlay still closes on a tap
    }
    const ke::Size visibleSize = ke::Director::get().getVisibleSize();
    ke::centreOnVisibleArea(root);
    addChild(root);
    // Above the page and under the skip button, which the hand never hides.
    addHand(root);

    // The frame's sheet is the menu's; loading it again costs nothing.
    ke::loadSpriteSheet(kSheetUi);
    TovikButton* skip = TovikButton::create(kFrameSkip, this);
    // Named so that scripted play can point at it on any frame shape.
    skip->setName("button_skip");
    const ke::Size box = skip->getBoundingBox().size;
    skip->setPosition(visibleSize.width - box.width / 2 - kSkipMargin,
                      visibleSize.height - box.height / 2 - kSkipMargin);
    addChild(skip);
}

void TutorialLayer::addHand(const ke::Node* root) {
    const ke::Node* tap = root->getChildByName(kMarkerTap);
    const ke::Node* from = root->getChildByName(kMarkerDragFrom);
    const ke::Node* to = root->getChildByName(kMarkerDragTo);
    if (!tap && !from && !to) {
        return;  // a page with nothing to point at
    }
    if (!tap && (!from || !to)) {
        ke::log("%s: %s without %s: the page shows no hand", csbPath.c_str(),
                from ? kMarkerDragFrom : kMarkerDragTo, from ? kMarkerDragTo : kMarkerDragFrom);
        return;
    }
    ke::Sprite* picture = ke::Sprite::create(kPictureHand);
    if (!picture) {
        return;  // the engine has named the picture; the page reads without its hand
    }
    // Placed from where the markers are shown, so the hand follows the page on every screen shape.
    const auto shown = [this](const ke::Node* marker) {
        return convertToNodeSpace(marker->getParent()->convertToWorldSpace(marker->getPosition()));
    };
    hand = picture;
    hand->setName(kHandName);
    hand->setAnchorPoint(kHandFingertip);
    if (tap) {
        const float rest = kHandTapPeriod - 2 * kHandPressSeconds - kHandHoldSeconds;
        hand->setPosition(shown(tap));
        hand->runAction(ke::act::repeatForever(ke::act::sequence({
            ke::act::scaleTo(kHandPressSeconds, kHandPressedScale),
            ke::act::delay(kHandHoldSeconds),
            ke::act::scaleTo(kHandPressSeconds, 1),
            ke::act::delay(rest),
        })));
    } else {
        const ke::Vec2 start = shown(from);
        const float wait = kHandDragPeriod - 2 * kHandPressSeconds - kHandSlideSeconds - kHandLiftedSeconds -
                           2 * kHandFadeSeconds;
        hand->setPosition(start);
        hand->runAction(ke::act::repeatForever(ke::act::sequence({
            ke::act::scaleTo(kHandPressSeconds, kHandPressedScale),
            ke::act::moveTo(kHandSlideSeconds, shown(to)),
            ke::act::scaleTo(kHandPressSeconds, 1),
            ke::act::delay(kHandLiftedSeconds),
            ke::act::fadeOut(kHandFadeSeconds),
            ke::act::moveTo(0, start),
            ke::act::fadeIn(kHandFadeSeconds),
            ke::act::delay(wait),
        })));
    }
    addChild(hand);
}

ke::Node* TutorialLayer::getHand() const {
    return hand;
}

bool TutorialLayer::onTouchBegan(ke::Touch* touch) {
    (void)touch;
    return true;
}

void TutorialLayer::onTouchEnded(ke::Touch* touch) {
    (void)touch;
    reportClosed();
}

void TutorialLayer::callback(int tag) {
    (void)tag;
    TovikManager::getInstance()->setBoolForKey(key.c_str(), true);
    reportClosed();
}

void TutorialLayer::reportClosed() {
    if (!delegator) {
        return;
    }
    // The owner removes this layer from inside the report.
    const ke::RefPtr<TutorialLayer> keep(this);
    delegator->callback(getTag());
}

const std::string& TutorialLayer::getCsbPath() const {
    return csbPath;
}

void TutorialLayer::setCsbPath(const std::string& path) {
    csbPath = path;
}

const std::string& TutorialLayer::getKey() const {
    return key;
}

void TutorialLayer::setKey(const std::string& newKey) {
    key = newKey;
}

TovikDelegator* TutorialLayer::getTovikDelagator() const {
    return delegator;
}

void TutorialLayer::setTovikDelagator(TovikDelegator* newDelegator) {
    delegator = newDelegator;
}
