#include "game/shell/LoadingScene.h"

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/text.h"
#include "engine/ui/timeline.h"
#include "game/shell/GamePresenter.h"

namespace {

// --- what this screen takes from the resources
constexpr const char* kSceneLoading = "scene_loading.csb";
constexpr const char* kAnimationLoading = "loading";
constexpr const char* kChildSkip = "TextSkip";

constexpr int kNextScene = 101;  // the main menu

}  // namespace

ke::Scene* LoadingScene::createScene() {
    ke::Scene* scene = ke::Scene::create();
    LoadingScene* layer = LoadingScene::create();
    if (!scene || !layer) {
        return nullptr;
    }
    scene->addChild(layer);
    return scene;
}

LoadingScene* LoadingScene::create() {
    return ke::makeAutoreleased<LoadingScene>();
}

bool LoadingScene::init() {
    if (!ke::Layer::init()) {
        return false;
    }
    const ke::Director& director = ke::Director::get();
    const ke::Size visibleSize = director.getVisibleSize();
    const ke::Vec2 origin = director.getVisibleOrigin();

    // Without its scene file this screen has nothing to show and no way on; the loader has named
    // the file and the fault, and the screen stays empty rather than failing the whole start-up.
    ke::Node* root = ke::SceneFile::createNode(kSceneLoading);
    if (!root) {
        return true;
    }
    root->setAnchorPoint({0.5f, 0.5f});
    root->setPosition(origin.x + visibleSize.width / 2, origin.y + visibleSize.height / 2);
    addChild(root);

    timeline = ke::SceneFile::createTimeline(kSceneLoading);
    if (timeline) {
        timeline->setLastFrameCallback([this] { onLoadingEnd(); });
        root->runAction(timeline);
    }

    if (auto* skip = root->getChildByName<ke::Label>(kChildSkip)) {
        skip->setClickListener([this](ke::Widget*) { onLoadingEnd(); });
    }
    return true;
}

void LoadingScene::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    if (timeline) {
        timeline->play(kAnimationLoading, false);
    }
}

void LoadingScene::onLoadingEnd() {
    GamePresenter::getInstance()->switchScene(kNextScene);
}
