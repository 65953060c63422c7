#include "game/promotion/TovikPromote.h"

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "game/services/TovikManager.h"
#include "game/widgets/TovikButton.h"

namespace {

constexpr float kRestScale = 1.0f;
constexpr float kPressedScale = 1.1f;
constexpr float kPressSeconds = 0.1f;
// The idle breath: down to 80 % and back (0.8 x 1.25 = 1), 0.8 s each way.
constexpr float kBreathInFactor = 0.8f;
constexpr float kBreathOutFactor = 1.25f;
constexpr float kBreathSeconds = 0.8f;
// The ghost that flies to the middle of the screen before the portal opens.
constexpr float kGhostSeconds = 0.5f;
constexpr float kGhostScale = 10.0f;

// The badge's own two motions carry tags so that restarting the breath replaces them instead of
// piling up: breaths started on top of each other multiply and shrink the badge out of reach.
constexpr int kBreathActionTag = 9101;
constexpr int kPressActionTag = 9102;

}  // namespace

TovikPromote* TovikPromote::create() {
    return ke::makeAutoreleased<TovikPromote>();
}

TovikPromote* TovikPromote::create(std::string picture) {
    TovikPromote* badge = create();
    if (!badge) {
        return nullptr;
    }
    ke::Size size;
    if (!ke::PictureInfo::sizeOf(picture, &size)) {
        ke::log("promotion badge: picture '%s' is missing; no badge is shown", picture.c_str());
        return nullptr;
    }
    badge->setSpriteFrame(ke::SpriteFrame::create(picture, {0, 0, size.width, size.height}));
    return badge;
}

bool TovikPromote::init() {
    if (!ke::Sprite::init()) {
        return false;
    }
    // Named so that scripted play can point at it on any frame shape.
    setName("badge_promote");
    touches_ = ke::TouchSubscription(this, ke::touchHandlersOf(this));
    return true;
}

void TovikPromote::onEntranceFinished() {
    ke::Sprite::onEntranceFinished();
    actionBegin();
}

void TovikPromote::actionBegin() {
    stopActionByTag(kBreathActionTag);
    stopActionByTag(kPressActionTag);
    setScale(kRestScale);
    ke::Action* breath = ke::act::repeatForever(ke::act::sequence(
        {ke::act::ease(ke::Ease::kCubicIn, ke::act::scaleBy(kBreathSeconds, kBreathInFactor)),
         ke::act::ease(ke::Ease::kCubicOut, ke::act::scaleBy(kBreathSeconds, kBreathOutFactor))}));
    breath->setTag(kBreathActionTag);
    runAction(breath);
}

bool TovikPromote::containsTouchPoint(const ke::Touch* touch) const {
    return ke::touchInBox(this, touch);
}

bool TovikPromote::onTouchBegan(ke::Touch* touch) {
    if (!containsTouchPoint(touch)) {
        return false;
    }
    stopAllActions();
    setScale(kRestScale);
    ke::Action* press = ke::act::scaleTo(kPressSeconds, kPressedScale);
    press->setTag(kPressActionTag);
    runAction(press);
    return true;
}

void TovikPromote::onTouchMoved(ke::Touch* touch) {
    if (!containsTouchPoint(touch)) {
        actionBegin();
    }
}

void TovikPromote::onTouchEnded(ke::Touch* touch) {
    if (!containsTouchPoint(touch)) {
        return;
    }
    actionBegin();

    ke::Sprite* ghost = ke::Sprite::createWithSpriteFrame(getSpriteFrame());
    if (!ghost) {
        return;
    }
    const ke::Size box = getBoundingBox().size;
    ghost->setPosition(box.width / 2, box.height / 2);
    addChild(ghost);

    const ke::Size visibleSize = ke::Director::get().getVisibleSize();
    const ke::Vec2 target = convertToNodeSpace({visibleSize.width / 2, visibleSize.height / 2});
    // Removing the ghost ends its own actions, so the portal is asked for first, in the same frame.
    ghost->runAction(ke::act::sequence({
        ke::act::spawn({ke::act::scaleTo(kGhostSeconds, kGhostScale), ke::act::fadeTo(kGhostSeconds, 0),
                        ke::act::moveTo(kGhostSeconds, target)}),
        ke::act::call([] { TovikManager::getInstance()->openURL1(); }),
        ke::act::removeSelf(),
    }));
}
