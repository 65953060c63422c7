#include "game/shell/LoadingLayer.h"

#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/ui/text.h"

namespace {

// --- what this overlay takes from the resources (frames of the menu's sheet "UIPlist.plist")
constexpr const char* kFrameOuterCircle = "res/circle_1.png";
constexpr const char* kFrameInnerCircle = "res/circle_2.png";
constexpr const char* kFontTips = "fonts/lintsec_.ttf";

constexpr int kOuterCircleTag = 100;
constexpr int kInnerCircleTag = 101;
constexpr uint8_t kBackdropOpacity = 180;
constexpr float kTipsFontSize = 28;
constexpr const char* kDefaultTips = "Loading...";

// The circles turn in small steps, for ever: 300 degrees a second clockwise for the outer one,
// 400 degrees a second the other way for the inner one.
constexpr float kOuterStepSeconds = 0.1f;
constexpr float kOuterStepDegrees = 30;
constexpr float kInnerStepSeconds = 0.05f;
constexpr float kInnerStepDegrees = -20;

}  // namespace

LoadingLayer* LoadingLayer::create() {
    return ke::makeAutoreleased<LoadingLayer>();
}

bool LoadingLayer::init() {
    if (!ke::LayerColor::init()) {
        return false;
    }
    setColor({0, 0, 0});
    setOpacity(kBackdropOpacity);

    const ke::Director& director = ke::Director::get();
    const ke::Size visibleSize = director.getVisibleSize();
    const ke::Vec2 origin = director.getVisibleOrigin();
    const ke::Vec2 centre(origin.x + visibleSize.width / 2, origin.y + visibleSize.height / 3);
    const struct {
        const char* frame;
        int tag;
    } circles[] = {{kFrameOuterCircle, kOuterCircleTag}, {kFrameInnerCircle, kInnerCircleTag}};
    for (const auto& circle : circles) {
        // A circle whose frame is not loaded is left out (the sprite factory logs it).
        ke::Sprite* sprite = ke::Sprite::createWithSpriteFrameName(circle.frame);
        if (!sprite) {
            continue;
        }
        sprite->setAnchorPoint({0.5f, 0.5f});
        sprite->setPosition(centre);
        sprite->setTag(circle.tag);
        addChild(sprite);
    }

    // While the overlay is up nothing below it may react.
    setTouchEnabled(true, true);
    return true;
}

bool LoadingLayer::onTouchBegan(ke::Touch* touch) {
    (void)touch;
    return true;
}

void LoadingLayer::onEntranceFinished() {
    ke::LayerColor::onEntranceFinished();
    if (ke::Node* outer = getChildByTag(kOuterCircleTag)) {
        outer->runAction(ke::act::repeatForever(ke::act::rotateBy(kOuterStepSeconds, kOuterStepDegrees)));
    }
    if (ke::Node* inner = getChildByTag(kInnerCircleTag)) {
        inner->runAction(ke::act::repeatForever(ke::act::rotateBy(kInnerStepSeconds, kInnerStepDegrees)));
    }
    if (tips.empty()) {
        tips = kDefaultTips;
    }
    const ke::Size visibleSize = ke::Director::get().getVisibleSize();
    ke::Label* text = ke::Label::create(tips, kFontTips, kTipsFontSize);
    if (!text) {
        return;
    }
    text->setAnchorPoint({0.5f, 0.5f});
    text->setPosition(visibleSize.width / 2, visibleSize.height / 4);
    addChild(text);
}
