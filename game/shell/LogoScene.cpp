#include "game/shell/LogoScene.h"

#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/SceneId.h"

namespace {

// --- what this screen takes from the resources
constexpr const char* kPictureLogo = "logo.png";

constexpr int kLogoTag = 100;
constexpr float kFadeSeconds = 2.5f;

}  // namespace

ke::Scene* LogoScene::createScene() {
    return ke::Scene::createHolding(LogoScene::create());
}

LogoScene* LogoScene::create() {
    return ke::makeAutoreleased<LogoScene>();
}

bool LogoScene::init() {
    if (!ke::Layer::init()) {
        return false;
    }
    // Without its picture the logo scene stays empty (the sprite factory names the file); the
    // game cannot go on from here, but it does not fall over either.
    ke::Sprite* logo = ke::Sprite::create(kPictureLogo);
    if (!logo) {
        return true;
    }
    ke::centreOnVisibleArea(logo);
    logo->setTag(kLogoTag);
    addChild(logo);
    return true;
}

void LogoScene::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    ke::Node* logo = getChildByTag(kLogoTag);
    if (!logo) {
        return;
    }
    logo->runAction(
        ke::act::sequence({ke::act::fadeOut(kFadeSeconds), ke::act::call([this] { onFadeOutEnd(); })}));
}

void LogoScene::onFadeOutEnd() {
    GamePresenter::getInstance()->switchScene(SceneId::kLoading);
}
