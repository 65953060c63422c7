#include "game/hub/TutorialLayer.h"

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"
#include "game/services/TovikManager.h"
#include "game/widgets/TovikButton.h"

namespace {

// --- what the overlay takes from the resources (the scene file is the game's own)
constexpr const char* kSheetUi = "UIPlist.plist";
constexpr const char* kFrameSkip = "mg_skip_tutorial.png";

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
