#include "game/hub/MiniGameCountingLayer.h"

#include <string>

#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/ui/text.h"
#include "game/services/TovikManager.h"
#include "game/widgets/TovikDelegator.h"

namespace {

// --- what the countdown takes from the resources
constexpr const char* kFontNumber = "fonts/lintsec_.ttf";
constexpr const char* kSoundTick = "sound/sound20.wav";

constexpr int kFirstNumber = 3;
constexpr float kNumberFontSize = 64;
// Each number takes one second: it grows to four times its size, then fades away.
constexpr float kGrowSeconds = 0.8f;
constexpr float kGrowFactor = 4;
constexpr float kFadeSeconds = 0.2f;

}  // namespace

MiniGameCountingLayer* MiniGameCountingLayer::create(TovikDelegator* delegator) {
    MiniGameCountingLayer* layer = ke::makeAutoreleased<MiniGameCountingLayer>();
    if (layer) {
        layer->setTovikDelagator(delegator);
    }
    return layer;
}

bool MiniGameCountingLayer::init() {
    return ke::Layer::init();
}

void MiniGameCountingLayer::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    // Drawn above the game, so its listener comes before the game's: no tap reaches the game.
    setTouchEnabled(true, true);
    startCounting(kFirstNumber);
}

bool MiniGameCountingLayer::onTouchBegan(ke::Touch* touch) {
    (void)touch;
    return true;
}

TovikDelegator* MiniGameCountingLayer::getTovikDelagator() const {
    return delegator;
}

void MiniGameCountingLayer::setTovikDelagator(TovikDelegator* newDelegator) {
    delegator = newDelegator;
}

void MiniGameCountingLayer::startCounting(int number) {
    ke::Label* label = ke::Label::create(std::to_string(number), kFontNumber, kNumberFontSize);
    if (!label) {
        return;
    }
    const ke::Size visibleSize = ke::Director::get().getVisibleSize();
    label->setAnchorPoint({0.5f, 0.5f});
    label->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    label->runAction(ke::act::sequence({
        ke::act::ease(ke::Ease::kSineIn, ke::act::scaleBy(kGrowSeconds, kGrowFactor)),
        ke::act::fadeOut(kFadeSeconds),
        ke::act::call([this, label, number] { onCountingDown(label, number); }),
    }));
    // The faded numbers stay, invisible, until the owner removes the layer.
    addChild(label);
    TovikManager::getInstance()->playEffect(kSoundTick);
}

void MiniGameCountingLayer::onCountingDown(ke::Label* label, int number) {
    (void)label;
    if (number > 1) {
        startCounting(number - 1);
        return;
    }
    if (delegator) {
        // The owner removes this layer from inside the report.
        const ke::RefPtr<MiniGameCountingLayer> keep(this);
        delegator->callback(getTag());
    }
}
