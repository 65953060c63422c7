#include "game/shell/SettingLayer.h"

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/ui/menu.h"
#include "engine/ui/scene_file.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/SceneId.h"
#include "game/widgets/TovikButton.h"

namespace {

// --- what this overlay takes from the resources (frames of the menu's sheet "UIPlist.plist")
constexpr const char* kSceneSetting = "layer_setting.csb";
constexpr const char* kChildMusicMarker = "node_music_menu";
constexpr const char* kChildSoundMarker = "node_sound_menu";
constexpr const char* kFrameSwitchOn = "ui/menu_item_open.png";
constexpr const char* kFrameSwitchOff = "ui/menu_item_close.png";
constexpr const char* kFrameBack = "ui/btn_back.png";

constexpr int kMusicSwitchTag = 100;
constexpr int kSoundSwitchTag = 101;
constexpr int kOnIndex = 0;  // the switch's picture at index 0 is "on", at 1 "off"
constexpr int kOffIndex = 1;
constexpr uint8_t kBackdropOpacity = 180;
constexpr float kBackLeft = 20;  // the back button's top-left corner, from the left and the top
constexpr float kBackTopGap = 30;

}  // namespace

SettingLayer* SettingLayer::create() {
    return ke::makeAutoreleased<SettingLayer>();
}

bool SettingLayer::init() {
    if (!ke::LayerColor::init()) {
        return false;
    }
    setName("layer_setting");
    setColor({0, 0, 0});
    setOpacity(kBackdropOpacity);
    const ke::Size visibleSize = ke::Director::get().getVisibleSize();

    // Without its scene file the overlay is just the dimmed screen and the back button, which is
    // enough to leave it.
    if (ke::Node* root = ke::SceneFile::createNode(kSceneSetting)) {
        ke::centreOnVisibleArea(root);
        ke::Node* musicMarker = root->getChildByName(kChildMusicMarker);
        ke::Node* soundMarker = root->getChildByName(kChildSoundMarker);
        if (musicMarker && soundMarker) {
            TovikManager* services = TovikManager::getInstance();
            auto makeSwitch = [this](int tag, bool on, const ke::Vec2& at) -> ke::MenuItemToggle* {
                ke::MenuItemToggle* toggle =
                    ke::MenuItemToggle::create(ke::MenuItemImage::create(kFrameSwitchOn, kFrameSwitchOn),
                                               ke::MenuItemImage::create(kFrameSwitchOff, kFrameSwitchOff),
                                               [this](ke::MenuItem* item) { onMenuSelected(item); });
                if (toggle) {
                    toggle->setTag(tag);
                    toggle->setSelectedIndex(on ? kOnIndex : kOffIndex);
                    toggle->setAnchorPoint({0.5f, 0.5f});
                    toggle->setPosition(at);
                }
                return toggle;
            };
            ke::MenuItemToggle* music =
                makeSwitch(kMusicSwitchTag, services->isMusicEnable(), musicMarker->getPosition());
            ke::MenuItemToggle* sound =
                makeSwitch(kSoundSwitchTag, services->isSoundEnable(), soundMarker->getPosition());
            if (music && sound) {
                ke::Menu* menu = ke::Menu::create({music, sound});
                menu->setPosition(0, 0);
                root->addChild(menu);
            }
        }
        addChild(root);
    }

    TovikButton* back = TovikButton::create(kFrameBack, this);
    // Named, as the layer is, so that scripted play can point at it on any frame shape.
    back->setName("button_back");
    back->setAnchorPoint({0, 1});
    back->setPosition(kBackLeft, visibleSize.height - kBackTopGap);
    addChild(back);

    // The switches and the back button are drawn above the backdrop and are asked first; every
    // other touch stops here, so the menu below cannot be reached.
    setTouchEnabled(true, true);
    return true;
}

bool SettingLayer::onTouchBegan(ke::Touch* touch) {
    (void)touch;
    return true;
}

void SettingLayer::onMenuSelected(ke::MenuItem* item) {
    auto* toggle = dynamic_cast<ke::MenuItemToggle*>(item);
    if (!toggle) {
        return;
    }
    const bool on = toggle->getSelectedIndex() == kOnIndex;
    switch (toggle->getTag()) {
        case kMusicSwitchTag:
            TovikManager::getInstance()->setMusicEnable(on);
            return;
        case kSoundSwitchTag:
            TovikManager::getInstance()->setSoundEnable(on);
            return;
        default:
            return;
    }
}

void SettingLayer::callback(int tag) {
    (void)tag;
    GamePresenter::getInstance()->switchScene(SceneId::kMainMenuFromSettings);
}
