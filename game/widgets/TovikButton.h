#pragma once
// The game's sprite button: grows while pressed, clicks when released and reports its tag to its
// owner 0.1 s after a finger lifts inside it.
#include <string>

#include "engine/core/events.h"
#include "engine/core/sprite.h"

class TovikDelegator;

class TovikButton : public ke::Sprite {
  public:
    // The picture is the named frame of the sprite-frame cache; the owner loads its sheet first.
    // Never null: a frame that is not cached leaves an empty button (and a log line).
    static TovikButton* create(std::string frameName, TovikDelegator* delegator);
    using ke::Sprite::init;
    bool init(const std::string& frameName, TovikDelegator* delegator);

    // The touch handlers are virtual so a subclass can replace them; the listener calls them.
    virtual bool onTouchBegan(ke::Touch* touch);
    virtual void onTouchMoved(ke::Touch* touch);
    virtual void onTouchEnded(ke::Touch* touch);
    // End of the release animation: reports the tap to the delegator, if any.
    virtual void onActionEnded(ke::Node* node);
    virtual TovikDelegator* getTovikDelagator() const;
    virtual void setTovikDelagator(TovikDelegator* delegator);

    // Whether the touch lies inside the button's box, edges included; visibility is not looked at.
    bool containsTouchPoint(const ke::Touch* touch) const;

  private:
    TovikDelegator* delegator_ = nullptr;  // not owned: the owner outlives its buttons
    ke::TouchSubscription touches_;
};
