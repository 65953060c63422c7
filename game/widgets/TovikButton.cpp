/*
 * Turns touches on a sprite into one callback to the delegator, carrying the button's tag. A touch
 * that begins inside the box is accepted and starts the growth; a lift inside starts the shrink,
 * and the report follows only when that shrink ends, through onActionEnded. The delegator may be
 * null, and then a tap only animates and clicks.
 */
#include "game/widgets/TovikButton.h"

#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/core/events.h"
#include "game/services/TovikManager.h"
#include "game/widgets/TovikDelegator.h"

namespace {

constexpr float kPressedScale = 1.1f;
constexpr float kRestScale = 1.0f;
constexpr float kPressSeconds = 0.1f;  // both the press and the release take this long
constexpr const char* kClickSound = "sound/sound01.mp3";

}  // namespace

TovikButton* TovikButton::create(std::string frameName, TovikDelegator* delegator) {
    return ke::makeAutoreleased<TovikButton>(frameName, delegator);
}

bool TovikButton::init(const std::string& frameName, TovikDelegator* delegator) {
    ke::SpriteFrame* frame = ke::SpriteFrameCache::get().getSpriteFrameByName(frameName);
    if (frame) {
        if (!initWithSpriteFrame(frame)) {
            return false;
        }
    } else {
        // The screen forgot to load the sheet that holds the frame: show nothing, but keep the
        // screen working.
        ke::log("button: frame \"%s\" is not in the sprite-frame cache; the button is empty",
                frameName.c_str());
        if (!ke::Sprite::init()) {
            return false;
        }
    }
    // Touches are subscribed last, so an init that returns false above leaves no handlers behind.
    delegator_ = delegator;

    touches_ = ke::TouchSubscription(this, ke::touchHandlersOf(this));
    return true;
}

bool TovikButton::onTouchBegan(ke::Touch* touch) {
    if (!containsTouchPoint(touch)) {
        return false;
    }
    // The owner's idle animation stops too: the button must not pulse under the finger.
    stopAllActions();
    runAction(ke::act::scaleTo(kPressSeconds, kPressedScale));
    return true;
}

void TovikButton::onTouchMoved(ke::Touch* touch) {
    if (!containsTouchPoint(touch)) {
        // A finger that slides off gets the resting size back here, because a lift outside the box
        // starts no animation.
        runAction(ke::act::scaleTo(kPressSeconds, kRestScale));
    }
}

void TovikButton::onTouchEnded(ke::Touch* touch) {
    // Played before the box test, so a lift outside clicks too, though it reports nothing.
    TovikManager::getInstance()->playEffect(kClickSound);
    if (!containsTouchPoint(touch)) {
        return;
    }
    // In sequence, so the owner hears of the tap after the 0.1 s shrink, not during it.
    runAction(ke::act::sequence({ke::act::scaleTo(kPressSeconds, kRestScale),
                                 ke::act::callWithNode([this](ke::Node* node) { onActionEnded(node); })}));
}

void TovikButton::onActionEnded(ke::Node* node) {
    (void)node;
    if (delegator_) {
        // The tag is read at report time, so the owner may set it after create.
        delegator_->callback(getTag());
    }
}

TovikDelegator* TovikButton::getTovikDelagator() const {
    return delegator_;
}

void TovikButton::setTovikDelagator(TovikDelegator* delegator) {
    delegator_ = delegator;
}

bool TovikButton::containsTouchPoint(const ke::Touch* touch) const {
    return ke::touchInBox(this, touch);
}
