#include "game/assembly/AssembleScene.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/ui/sprite_sheet.h"
#include "game/assembly/AssembleLayer.h"
#include "game/assembly/AssemblePreviewLayer.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/SceneId.h"
#include "game/widgets/ConfirmNode.h"
#include "game/widgets/TovikButton.h"

namespace {

// --- what the workbench takes from the resources
constexpr const char* kSheetUi = "UIPlist.plist";
constexpr const char* kPictureBackground = "bg_assemble.jpg";
constexpr const char* kFramePanelTop = "ui/panel_top.png";
constexpr const char* kFrameBack = "ui/btn_back.png";
constexpr const char* kSceneRateWindow = "node_window_rate.csb";
constexpr const char* kSceneMoreGunsWindow = "node_window_more_guns.csb";
constexpr const char* kSceneBattleWindow = "node_window_battle.csb";
constexpr const char* kFontGuide = "fonts/lintsec_.ttf";

constexpr const char* kAssembleCompletedKey = "IS_ASSEMBLE_COMPLETED";

// The back button's top-left corner, from the top-left of the screen.
constexpr float kBackLeft = 20;
constexpr float kBackBelowTop = 30;

// What a newcomer reads under the top panel while a step is on: where they are in the walk and
// what to do.
constexpr const char* kHint = "Drag each part onto its place";
constexpr const char* kStepCountFormat = "Step %d of %d";
constexpr float kStepCountFontSize = 30;
constexpr float kHintFontSize = 24;
constexpr float kStepCountBelowTop = 112;
constexpr float kHintBelowTop = 148;
// Above the step being played, so the parts never hide the words.
constexpr int kGuideZOrder = 1;
// The top panel and the back button stay over the pieces the burst throws about, and a window
// over everything.
constexpr int kHeaderZOrder = 1;
constexpr int kWindowZOrder = 2;

void sendAssembleEvent(const char* action, const char* label, int value) {
    TovikManager::getInstance()->analytics("ASSEMBLE", action, label, value);
}

}  // namespace

ke::Scene* AssembleScene::createScene(const char* file) {
    AssembleScene* layer = AssembleScene::create();
    if (!layer || !layer->initConfig(file)) {
        return nullptr;
    }
    return ke::Scene::createHolding(layer);
}

AssembleScene* AssembleScene::create() {
    return ke::makeAutoreleased<AssembleScene>();
}

bool AssembleScene::initConfig(const char* file) {
    assembleConfig = AssembleConfig::initConfig(file);
    return assembleConfig != nullptr;
}

bool AssembleScene::init() {
    // The panel and the back button come from the menu's sheet; loading it again costs nothing.
    ke::loadSpriteSheet(kSheetUi);
    if (!ke::Layer::init()) {
        return false;
    }
    const ke::Director& director = ke::Director::get();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    const ke::Vec2 centre = visibleOrigin + ke::Vec2(visibleSize.width / 2, visibleSize.height / 2);

    if (ke::Sprite* background = ke::Sprite::create(kPictureBackground)) {
        // Covers the whole visible rectangle on every frame shape, cutting what overhangs.
        const ke::Size& picture = background->getContentSize();
        if (picture.width > 0 && picture.height > 0) {
            background->setScale(
                std::max(visibleSize.width / picture.width, visibleSize.height / picture.height));
        }
        background->setAnchorPoint({0.5f, 0.5f});
        background->setPosition(centre);
        addChild(background);
    }
    if (ke::Sprite* panel = ke::Sprite::createWithSpriteFrameName(kFramePanelTop)) {
        // As wide as the screen where the screen is wider than the panel.
        const float width = panel->getContentSize().width;
        if (width > 0 && width < visibleSize.width) {
            panel->setScaleX(visibleSize.width / width);
        }
        panel->setAnchorPoint({0.5f, 1.0f});
        panel->setPosition(visibleOrigin + ke::Vec2(visibleSize.width / 2, visibleSize.height));
        addChild(panel, kHeaderZOrder);
        topPanel = panel;
    }
    TovikButton* back = TovikButton::create(kFrameBack, this);
    back->setTag(kBackTag);
    back->setAnchorPoint({0.0f, 1.0f});
    back->setPosition(kBackLeft, visibleSize.height - kBackBelowTop);
    addChild(back, kHeaderZOrder);
    stepCount = addGuideLine("", kStepCountFontSize, kStepCountBelowTop);
    hint = addGuideLine(kHint, kHintFontSize, kHintBelowTop);
    return true;
}

ke::Label* AssembleScene::addGuideLine(const char* text, float fontSize, float belowTop) {
    ke::Label* line = ke::Label::create(text, kFontGuide, fontSize);
    if (!line) {
        return nullptr;
    }
    line->setAnchorPoint({0.5f, 0.5f});
    line->setPosition(visibleOrigin + ke::Vec2(visibleSize.width / 2, visibleSize.height - belowTop));
    line->setVisible(false);  // the preview comes first
    addChild(line, kGuideZOrder);
    return line;
}

void AssembleScene::showGuide(bool shown) {
    for (ke::Label* line : {stepCount, hint}) {
        if (line) {
            line->setVisible(shown);
        }
    }
}

void AssembleScene::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    const std::string preview = assembleConfig->getPreview();
    AssemblePreviewLayer* layer = AssemblePreviewLayer::create(preview.c_str(), this);
    currentLayer = layer;
    if (layer) {
        layer->setAnchorPoint({0, 0});
        layer->setPosition(visibleOrigin);
        addChild(layer);
    }
    sendAssembleEvent("ASSEMBLEBEGIN", preview.c_str(), 0);
}

void AssembleScene::onLeaveStage() {
    ke::Layer::onLeaveStage();
    TovikManager::getInstance()->hideBannerAd();
}

void AssembleScene::nextStep() {
    if (assembleConfig->hasMoreStep()) {
        if (currentLayer) {
            currentLayer->removeFromParent();
            currentLayer = nullptr;
        }
        const char* step = assembleConfig->getNextStep();
        if (AssembleLayer* layer = AssembleLayer::create(step, this)) {
            addChild(layer);
            currentLayer = layer;
        }
        TovikManager::getInstance()->showBannerAd();
        const int number = assembleConfig->getCurStepIndex();
        if (stepCount) {
            const int steps = static_cast<int>(assembleConfig->getStep()->size());
            char text[32];
            std::snprintf(text, sizeof text, kStepCountFormat, number, steps);
            stepCount->setString(text);
        }
        showGuide(currentLayer != nullptr);
        sendAssembleEvent("ASSEMBLESTEP", step, number);
        return;
    }
    showGuide(false);  // the window tells what comes next
    // The last step is done; it stays on screen behind the window. Both prompts read the counter
    // before this walk raises it.
    TovikManager* manager = TovikManager::getInstance();
    if (manager->isRating()) {
        openWindow(kSceneRateWindow, kRateWindowTag);
    } else if (manager->isPromoting()) {
        openWindow(kSceneMoreGunsWindow, kMoreGunsWindowTag);
    } else {
        openWindow(kSceneBattleWindow, kBattleWindowTag);
    }
    sendAssembleEvent("ASSEMBLEEND", "END", 0);
    manager->setBoolForKey(kAssembleCompletedKey, true);
    manager->increaseGameCounter();
}

void AssembleScene::openWindow(const char* file, int tag) {
    ConfirmNode* window = ConfirmNode::createConfirmNode(file, this);
    if (!window) {
        return;
    }
    window->setTag(tag);
    window->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    addChild(window, kWindowZOrder);
}

void AssembleScene::callback(int tag) {
    if (tag == kBackTag) {
        GamePresenter::getInstance()->switchScene(SceneId::kMainMenuFromAssembly);
    }
}

void AssembleScene::callback(int windowTag, int buttonTag) {
    TovikManager* manager = TovikManager::getInstance();
    if (buttonTag == ConfirmNode::kCloseTag) {
        if (windowTag == kRateWindowTag || windowTag == kMoreGunsWindowTag || windowTag == kBattleWindowTag) {
            removeChildByTag(windowTag);
        }
        return;
    }
    if (buttonTag != ConfirmNode::kGoTag) {
        return;
    }
    switch (windowTag) {
        case kRateWindowTag:
            manager->openRate();  // the window stays until closed
            return;
        case kMoreGunsWindowTag:
            manager->openAppStore();
            return;
        case kBattleWindowTag:
            GamePresenter::getInstance()->switchScene(SceneId::kChooserFromAssembly);
            manager->showInsertAd();
            return;
        default:
            return;
    }
}
