/*
 * Builds the menu from a scene file and turns button taps into actions through a shared set of
 * integer tags. init hangs each button in a holder node of the file with this layer as its
 * delegator, so callback learns only the tag of what was tapped. Equip and battle first play the
 * leaving animation and carry their tag on to onAnimateEnded, which asks GamePresenter for the
 * next screen; settings and more act at once. If the file has a root but no timeline, the
 * animations are skipped and the buttons still work.
 */
#include "game/shell/MainScene.h"

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/timeline.h"
#include "game/promotion/TovikPromote.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/LoadingLayer.h"
#include "game/shell/SceneId.h"
#include "game/shell/SettingLayer.h"
#include "game/widgets/TovikButton.h"

namespace {

// --- what this screen takes from the resources
constexpr const char* kSheetUi = "UIPlist.plist";
constexpr const char* kSceneMain = "scene_main.csb";
constexpr const char* kChildPanelTop = "sprite_panel_top";
constexpr const char* kChildEquipHolder = "node_start";
constexpr const char* kChildBattleHolder = "node_arena";
constexpr const char* kChildSettingHolder = "node_setting";
constexpr const char* kChildMoreHolder = "node_more";
constexpr const char* kAnimationEntering = "entering";
constexpr const char* kAnimationLeaving = "leaving";
constexpr const char* kFrameEquip = "ui/btn_equip.png";
constexpr const char* kFrameBattle = "ui/btn_battle.png";
constexpr const char* kFrameSetting = "ui/btn_setting.png";
constexpr const char* kFrameMore = "ui/btn_more.png";
constexpr const char* kPicturePromotion = "promoting.png";
constexpr const char* kMusicMenu = "sound/bg.mp3";

constexpr int kRootTag = 100;
// addButton sets these tags and both callback and onAnimateEnded switch on them, so the four must
// stay distinct.
constexpr int kEquipTag = 101;
constexpr int kBattleTag = 102;
constexpr int kSettingTag = 103;
constexpr int kMoreTag = 104;

constexpr const char* kAssembleCompletedKey = "IS_ASSEMBLE_COMPLETED";

// SETTING and MORE are sent at the tap, EQUIP and BATTLE only from onAnimateEnded, so a tap
// overtaken by a later one is not counted.
void sendMenuEvent(const char* action) {
    TovikManager::getInstance()->analytics("MAIN", action, "", 0);
}

}  // namespace

ke::Scene* MainScene::createScene() {
    return ke::Scene::createHolding(MainScene::create());
}

MainScene* MainScene::create() {
    return ke::makeAutoreleased<MainScene>();
}

bool MainScene::init() {
    // The menu's buttons, the loading overlay and the settings overlay all draw from this sheet.
    ke::loadSpriteSheet(kSheetUi);
    if (!ke::Layer::init()) {
        return false;
    }
    const ke::Size visibleSize = ke::Director::get().getVisibleSize();

    const ke::SceneFile::Loaded file = ke::SceneFile::load(kSceneMain);
    if (ke::Node* root = file.root) {
        ke::centreOnVisibleArea(root);
        root->setTag(kRootTag);
        addChild(root);

        timeline = file.timeline;
        if (timeline) {
            root->runAction(timeline);
        }
        if (ke::Node* panel = root->getChildByName(kChildPanelTop)) {
            panel->setPosition(ke::topCentreOfVisibleAreaIn(root));
        }
        // addButton finds the root by its tag among this layer's children, so these calls must
        // come after setTag and addChild above.
        addButton(kChildEquipHolder, kFrameEquip, kEquipTag);
        addButton(kChildBattleHolder, kFrameBattle, kBattleTag);
        addButton(kChildSettingHolder, kFrameSetting, kSettingTag);
        addButton(kChildMoreHolder, kFrameMore, kMoreTag);
    }

    // Read once per menu built; a key never stored counts as false. In a visible area of 1024 by
    // 768 the badge sits at (512, 153.6).
    if (TovikManager::getInstance()->getBoolForKey(kAssembleCompletedKey, false)) {
        if (TovikPromote* badge = TovikPromote::create(kPicturePromotion)) {
            badge->setPosition(visibleSize.width / 2, visibleSize.height / 5);
            addChild(badge);
        }
    }
    return true;
}

// A holder missing from the scene file costs only its own button. The button sits at the holder's
// origin, so the file decides its place on the screen.
void MainScene::addButton(const char* holderName, const char* frameName, int tag) {
    ke::Node* root = getChildByTag(kRootTag);
    ke::Node* holder = root ? root->getChildByName(holderName) : nullptr;
    if (!holder) {
        return;
    }
    TovikButton* button = TovikButton::create(frameName, this);
    button->setTag(tag);
    button->setPosition(0, 0);
    holder->addChild(button);
}

void MainScene::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    if (timeline) {
        timeline->play(kAnimationEntering, false);
    }
    // A menu rebuilt on the way back from settings asks for the same file, and music already
    // playing goes on without a restart.
    TovikManager::getInstance()->playBackgroundMusic(kMusicMenu);
}

void MainScene::callback(int tag) {
    switch (tag) {
        case kEquipTag:
        case kBattleTag:
            if (!timeline) {
                onAnimateEnded(tag);
                return;
            }
            // A second tap during the animation starts it again and its end goes where the last
            // tapped button leads.
            timeline->play(kAnimationLeaving, false);
            // No callback is set before the first such tap, so the end of "entering" leads
            // nowhere. The tag is captured by value because this method has returned by the time
            // the animation ends.
            timeline->setLastFrameCallback([this, tag] { onAnimateEnded(tag); });
            return;
        case kSettingTag:
            sendMenuEvent("SETTING");
            if (SettingLayer* settings = SettingLayer::create()) {
                // The menu stays in place under the overlay, whose back button has the router
                // build a new one.
                addChild(settings);
            }
            return;
        case kMoreTag:
            sendMenuEvent("MORE");
            TovikManager::getInstance()->openURL1();
            return;
        default:
            return;
    }
}

void MainScene::onAnimateEnded(int tag) {
    switch (tag) {
        case kEquipTag: {
            sendMenuEvent("EQUIP");
            if (LoadingLayer* loading = LoadingLayer::create()) {
                loading->setAnchorPoint({0, 0});
                loading->setPosition(ke::Director::get().getVisibleOrigin());
                addChild(loading);
            }
            GamePresenter::getInstance()->switchScene(SceneId::kAssembly);
            return;
        }
        case kBattleTag:
            sendMenuEvent("BATTLE");
            GamePresenter::getInstance()->switchScene(SceneId::kChooser);
            return;
        default:
            return;
    }
}
