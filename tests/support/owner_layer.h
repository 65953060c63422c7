#pragma once
// A stand-in for the game an overlay covers (a countdown, a tutorial, a window, a results board):
// a layer that takes every touch reaching it, may carry buttons of its own beneath what it covers,
// and writes down each report from its overlays with the time it came. Like a game, it removes the
// overlay that reported, unless told not to.
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "game/widgets/TovikButton.h"
#include "game/widgets/TovikDelegator.h"

class OwnerLayer : public ke::Layer, public TovikDelegator {
  public:
    // The tag of its own buttons: their taps are counted, not reported.
    static constexpr int kButtonTag = 7;

    struct Report {
        int tag;
        double time;
    };

    static OwnerLayer* create() { return ke::makeAutoreleased<OwnerLayer>(); }
    bool init() override {
        if (!ke::Layer::init()) {
            return false;
        }
        setTouchEnabled(true, true);
        return true;
    }

    // A button of the game at a point of the screen, drawn with frame.
    TovikButton* addButton(const ke::Vec2& at, const char* frame = "ui/btn_back.png") {
        button = TovikButton::create(frame, this);
        button->setTag(kButtonTag);
        button->setPosition(at);
        addChild(button);
        return button;
    }

    bool onTouchBegan(ke::Touch*) override {
        ++touches;
        return true;
    }

    void callback(int tag) override {
        if (tag == kButtonTag) {
            ++buttonTaps;
            return;
        }
        reports.push_back({tag, ke::Director::get().getTime()});
        if (removeOnReport) {
            removeChildByTag(tag, true);
        }
    }

    TovikButton* button = nullptr;  // the last button added
    int touches = 0;
    int buttonTaps = 0;
    bool removeOnReport = true;
    std::vector<Report> reports;
};
