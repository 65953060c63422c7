#include "game/shell/LogoScene.h"

#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "game/shell/GamePresenter.h"

namespace {

// --- what this screen takes from the resources
constexpr const char* kPictureLogo = "logo.png";

constexpr int kLogoTag = 100;
constexpr float kFadeSeconds = 2.5f;
constexpr int kNextScene = 100;  // the loading scene

}  // namespace

ke::Scene* LogoScene::createScene() {
    ke::Scene* scene = ke::Scene::create();
    LogoScene* layer = LogoScene::create();
    if (!scene || !layer) {
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

LogoScene* LogoScene::create() {
    return ke::makeAutoreleased<LogoScene>();
}

bool LogoScene::init() {
    if (!ke::Layer::init()) {
        return false;
    }
    const ke::Director& director = ke::Director::get();
    const ke::Size visibleSize = director.getVisibleSize();
    const ke::Vec2 origin = director.getVisibleOrigin();

    // Without its picture the logo scene stays empty (the sprite factory names the file); the
    // game cannot go on from here, but it does not fall over either.
    ke::Sprite* logo = ke::Sprite::create(kPictureLogo);
    if (!logo) {
        return true;
    }
    logo->setAnchorPoint({0.5f, 0.5f});
    logo->setPosition(origin.x + visibleSize.width / 2, origin.y + visibleSize.height / 2);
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
    GamePresenter::getInstance()->switchScene(kNextScene);
}
