#include "game/hub/MiniGameCountingLayer.h"

#include <cmath>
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
// Each number takes one second: it grows to four times its size, then fades away. It is set at
// its largest size and starts at a quarter of it, so it stays sharp as it grows.
constexpr float kNumberFontSize = 256;
constexpr float kStartScale = 0.25f;
constexpr float kGrowSeconds = 0.8f;
constexpr float kGrowFactor = 4;
constexpr float kFadeSeconds = 0.2f;
// A dark rim round the number, so it reads on a white target as well as on a dark street: the
// number again in ink, behind it, at eight points round it.
constexpr int kRimCopies = 8;
constexpr float kRimPoints = 10;
constexpr ke::Color3B kRimColour{20, 22, 30};

void addRim(ke::Label* label) {
    const ke::Size size = label->getContentSize();
    for (int i = 0; i < kRimCopies; ++i) {
        ke::Label* rim = ke::Label::create(label->getString(), kFontNumber, kNumberFontSize);
        if (!rim) {
            return;
        }
        const float angle = static_cast<float>(i) * 2 * static_cast<float>(M_PI) / kRimCopies;
        rim->setColor(kRimColour);
        rim->setAnchorPoint({0.5f, 0.5f});
        rim->setPosition(size.width / 2 + kRimPoints * std::cos(angle),
                         size.height / 2 + kRimPoints * std::sin(angle));
        label->addChild(rim, -1);
    }
}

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
    label->setScale(kStartScale);
    addRim(label);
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
