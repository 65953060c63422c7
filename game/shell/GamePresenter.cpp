#include "game/shell/GamePresenter.h"

#include <string>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "game/assembly/AssembleScene.h"
#include "game/defence/Defence.h"
#include "game/hostage_rescue/HostageRescue.h"
#include "game/hub/MiniGameScene.h"
#include "game/services/TovikManager.h"
#include "game/shell/LoadingScene.h"
#include "game/shell/LogoScene.h"
#include "game/shell/MainScene.h"
#include "game/shell/SceneId.h"
#include "game/shooting_training/ShootingTraining.h"
#include "game/sniper/Sniper.h"

namespace {

// Made with the game's static objects, before the entry hook runs; lives until the process ends.
GamePresenter* const thePresenter = new GamePresenter();

ke::Scene* buildScene(int id) {
    switch (static_cast<SceneId>(id)) {
        case SceneId::kLoading:
            return LoadingScene::createScene();
        case SceneId::kMainMenu:
        case SceneId::kMainMenuFromAssembly:
        case SceneId::kMainMenuFromChooser:
        case SceneId::kMainMenuFromSettings:
            return MainScene::createScene();
        case SceneId::kAssembly: {
            // Read at every request, so a new configuration counts from the next tap on equip.
            const std::string assembleFile = TovikManager::getInstance()->getAssembleXml();
            if (assembleFile.empty()) {
                return nullptr;
            }
            return AssembleScene::createScene(assembleFile.c_str());
        }
        case SceneId::kChooser:
        case SceneId::kChooserFromAssembly:
            return MiniGameScene::createScene();
        case SceneId::kMiniGameOne:
            return MiniGameOne::createScene();
        case SceneId::kMiniGameTwo:
            return MiniGameTwo::createScene();
        case SceneId::kMiniGameFour:
            return MiniGameFour::createScene();
        case SceneId::kMiniGameFive:
            return MiniGameFive::createScene();
        default:
            // There is no mini game three (106); every other id leaves the screen as it is.
            return nullptr;
    }
}

}  // namespace

GamePresenter* GamePresenter::getInstance() {
    return thePresenter;
}

void GamePresenter::gameStart() {
    TovikManager::getInstance()->init();
    if (ke::Scene* logo = LogoScene::createScene()) {
        ke::Director::get().runWithScene(logo);
    }
}

void GamePresenter::switchScene(int id) {
    ke::log("presenting .... [%d]", id);
    if (ke::Scene* scene = buildScene(id)) {
        ke::Director::get().replaceScene(scene);
    }
}
