#pragma once
// A stand-in for a mini game: a layer that takes every touch that reaches it, has a button of its
// own beneath whatever it covers, and writes down each report from its overlays with the time it
// came. Like a game, it removes the overlay that reported.
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "game/widgets/TovikButton.h"
#include "game/widgets/TovikDelegator.h"
#include "tests/game/hub/hub_fixture.h"

class OwnerLayer : public ke::Layer, public TovikDelegator {
  public:
    static constexpr int kButtonTag = 7;
    static constexpr const char* kButtonFrame = "test/owner_button.png";

    struct Report {
        int tag;
        double time;
    };

    static OwnerLayer* create() { return ke::makeAutoreleased<OwnerLayer>(); }
    bool init() override {
        if (!ke::Layer::init()) {
            return false;
        }
        ke::SpriteFrameCache::get().addSpriteFrame(ke::SpriteFrame::create("owner.png", {0, 0, 200, 100}),
                                                   kButtonFrame);
        button = TovikButton::create(kButtonFrame, this);
        button->setTag(kButtonTag);
        button->setPosition(200, 200);
        addChild(button);
        setTouchEnabled(true, true);
        return true;
    }

    bool onTouchBegan(ke::Touch* touch) override {
        (void)touch;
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

    TovikButton* button = nullptr;
    int touches = 0;
    int buttonTaps = 0;
    bool removeOnReport = true;
    std::vector<Report> reports;
};

// A hub test with the stand-in game already on the stage and past its first frame, as a game is
// when it lays its countdown or tutorial.
class OwnerOnStageTest : public HubTest {
  protected:
    void SetUp() override {
        HubTest::SetUp();
        ke::Scene* scene = ke::Scene::create();
        owner = OwnerLayer::create();
        scene->addChild(owner);
        harness.run(scene);
        harness.frames(1);
    }

    OwnerLayer* owner = nullptr;
};
