#include "game/hub/MiniGameScene.h"

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/widgets.h"
#include "game/hub/MiniGameConfig.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/SceneId.h"
#include "game/widgets/TovikButton.h"

namespace {

// --- what this screen takes from the resources
constexpr const char* kSheetUi = "UIPlist.plist";
constexpr const char* kSceneChooser = "scene_choosing_game.csb";
constexpr const char* kChildList = "list_mini_game";
constexpr const char* kChildPanelTop = "sprite_panel_top";
constexpr const char* kFrameBack = "ui/btn_back.png";
constexpr const char* kPictureRateLock = "minigames/game_logo_lock_rate.png";
constexpr const char* kPictureInstallLock = "minigames/game_logo_lock_install.png";
constexpr const char* kMusicBattle = "sound/bg_battle.mp3";
constexpr const char* kCatalogue = "minigames/minigames.xml";

// The maker's developer page in the app store: the label of every promotion tap's event.
constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=Tovik+Games";

constexpr int kBackTag = 101;
constexpr float kBackLeft = 20;  // the back button's top-left corner, from the left and the top
constexpr float kBackTopGap = 30;
constexpr float kPressedScale = 0.95f;
constexpr float kRestScale = 1.0f;

void addLock(ke::Node* item, const char* picture) {
    // A missing lock picture shows nothing (the sprite factory logs it); the entry stays locked.
    ke::Sprite* lock = ke::Sprite::create(picture);
    if (!lock) {
        return;
    }
    const ke::Size box = item->getBoundingBox().size;
    lock->setAnchorPoint({0.5f, 0.5f});
    lock->setPosition(box.width / 2, box.height / 2);
    item->addChild(lock);
}

void scaleItem(ke::ListView* list, int index, float scale) {
    if (!list || index < 0 || index >= static_cast<int>(list->getItemCount())) {
        return;
    }
    list->getItem(static_cast<size_t>(index))->setScale(scale);
}

}  // namespace

ke::Scene* MiniGameScene::createScene() {
    MiniGameScene* layer = MiniGameScene::create();
    if (!layer || !layer->initConfig()) {
        return nullptr;
    }
    return ke::Scene::createHolding(layer);
}

MiniGameScene* MiniGameScene::create() {
    return ke::makeAutoreleased<MiniGameScene>();
}

MiniGameScene::~MiniGameScene() = default;

bool MiniGameScene::init() {
    // The back button's frame; the menu has usually loaded the sheet already.
    ke::loadSpriteSheet(kSheetUi);
    if (!ke::Layer::init()) {
        return false;
    }
    const ke::Director& director = ke::Director::get();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();

    // Without its scene file or its list the chooser cannot show the games, but it keeps its back
    // button, so the player is never stuck on it.
    if (ke::Node* root = ke::SceneFile::createNode(kSceneChooser)) {
        ke::centreOnVisibleArea(root);
        addChild(root);

        listView = root->getChildByName<ke::ListView>(kChildList);
        if (listView) {
            listView->setSelectionListener(
                [this](ke::ListView* sender, ke::ListSelection kind) { selectedItemEvent(sender, kind); });
            listView->setScrollListener([this](ke::ListView* sender, const ke::Vec2& offset) {
                selectedItemEventScrollView(sender, offset);
            });
        } else {
            ke::log("%s: no list view \"%s\"; the chooser lists no games", kSceneChooser, kChildList);
        }
        if (ke::Node* panel = root->getChildByName(kChildPanelTop)) {
            panel->setPosition(ke::topCentreOfVisibleAreaIn(root));
        }
    }

    TovikButton* back = TovikButton::create(kFrameBack, this);
    back->setAnchorPoint({0, 1});
    back->setPosition(kBackLeft, visibleSize.height - kBackTopGap);
    back->setTag(kBackTag);
    addChild(back);
    return true;
}

bool MiniGameScene::initConfig() {
    config = MiniGameConfig::initConfig(kCatalogue);
    return config != nullptr;
}

void MiniGameScene::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    TovikManager* services = TovikManager::getInstance();
    // Filled only now, so the list starts at its first entry on every visit.
    while (listView && config && config->hasMoreElement()) {
        const GameConfig* entry = config->nextElement();
        ke::ImageView* item = ke::ImageView::create(entry->image, ke::PictureSource::kFile);
        if (!item) {
            break;  // list index and catalogue index must stay the same for every item shown
        }
        item->setTouchEnabled(true);
        if (entry->isInstallLocked()) {
            addLock(item, kPictureInstallLock);
        } else if (entry->isRateLocked() && !services->getBoolForKey(entry->image.c_str(), false)) {
            addLock(item, kPictureRateLock);
        }
        listView->pushBackCustomItem(item);
    }
    services->playBackgroundMusic(kMusicBattle);
    services->showBannerAd();
}

void MiniGameScene::onLeaveStage() {
    ke::Layer::onLeaveStage();
    TovikManager::getInstance()->hideBannerAd();
}

void MiniGameScene::selectedItemEvent(ke::ListView* sender, ke::ListSelection kind) {
    switch (kind) {
        case ke::ListSelection::kStart:
            // The list says nothing when a press ends without a selection or a scroll (lifted just
            // off the entry, or cancelled): that entry would stay shrunk.
            if (pressedIndex >= 0) {
                scaleItem(sender, pressedIndex, kRestScale);
            }
            pressedIndex = sender->getCurSelectedIndex();
            scaleItem(sender, pressedIndex, kPressedScale);
            return;
        case ke::ListSelection::kEnd: {
            const int index = sender->getCurSelectedIndex();
            scaleItem(sender, index, kRestScale);
            selectedMiniGame(index);
            pressedIndex = -1;
            return;
        }
    }
}

void MiniGameScene::selectedItemEventScrollView(ke::ListView* sender, const ke::Vec2& offset) {
    (void)offset;
    if (pressedIndex >= 0) {
        scaleItem(sender, pressedIndex, kRestScale);
    }
}

void MiniGameScene::selectedMiniGame(int index) {
    const GameConfig* entry = config ? config->getGameConfig(index) : nullptr;
    if (!entry) {
        return;
    }
    if (entry->isRateLocked() || entry->isInstallLocked()) {
        return;  // a locked entry does nothing, even once its lock picture is gone
    }
    TovikManager* services = TovikManager::getInstance();
    if (entry->isPromotion()) {
        services->openURL(entry->promoteUrl.c_str());
        services->analytics("MINIGAME", "OPENURL", kDeveloperPage, 0);
        return;
    }
    const int sceneId = GameConfig::sceneIdForType(entry->type);
    if (sceneId != GameConfig::kNoScene) {
        GamePresenter::getInstance()->switchScene(sceneId);
    }
}

void MiniGameScene::callback(int tag) {
    if (tag == kBackTag) {
        GamePresenter::getInstance()->switchScene(SceneId::kMainMenuFromChooser);
    }
}
