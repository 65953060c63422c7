#include "game/shell/LoadingScene.h"

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/text.h"
#include "engine/ui/timeline.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/SceneId.h"

namespace {

// --- what this screen takes from the resources
constexpr const char* kSceneLoading = "scene_loading.csb";
constexpr const char* kAnimationLoading = "loading";
constexpr const char* kChildSkip = "TextSkip";

}  // namespace

ke::Scene* LoadingScene::createScene() {
    return ke::Scene::createHolding(LoadingScene::create());
}

LoadingScene* LoadingScene::create() {
    return ke::makeAutoreleased<LoadingScene>();
}

bool LoadingScene::init() {
    if (!ke::Layer::init()) {
        return false;
    }
    // Without its scene file this screen has nothing to show and no way on; the loader has named
    // the file and the fault, and the screen stays empty rather than failing the whole start-up.
    const ke::SceneFile::Loaded file = ke::SceneFile::load(kSceneLoading);
    ke::Node* root = file.root;
    if (!root) {
        return true;
    }
    ke::centreOnVisibleArea(root);
    addChild(root);

    timeline = file.timeline;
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
    GamePresenter::getInstance()->switchScene(SceneId::kMainMenu);
}
