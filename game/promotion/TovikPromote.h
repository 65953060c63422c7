#pragma once
// The promotion badge on the main menu: it breathes while idle; a tap sends a copy of it flying to
// the middle of the screen and then opens the maker's portal.
#include <string>

#include "engine/core/events.h"
#include "engine/core/sprite.h"

class TovikPromote : public ke::Sprite {
  public:
    // A badge with no picture yet.
    static TovikPromote* create();
    // A badge showing the picture file; null (and a log line) when the picture is missing, as
    // there would be nothing to show and nothing to tap.
    static TovikPromote* create(std::string picture);
    bool init() override;

    void onEntranceFinished() override;
    // Back to full size and breathing again.
    void actionBegin();
    // Whether the touch lies inside the badge's box, edges included; visibility is not looked at.
    bool containsTouchPoint(const ke::Touch* touch) const;

    virtual bool onTouchBegan(ke::Touch* touch);
    virtual void onTouchMoved(ke::Touch* touch);
    virtual void onTouchEnded(ke::Touch* touch);

  private:
    ke::TouchSubscription touches_;
};
