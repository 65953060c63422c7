#include "game/shell/GameApplication.h"

#include "engine/base/files.h"
#include "game/shell/GamePresenter.h"

namespace {

constexpr const char* kWindowTitle = "Kestrine K40";
constexpr ke::Rect kWindowRect(0, 0, 1024, 768);
constexpr float kWindowZoom = 1.0f;
constexpr ke::Size kDesignSize(1024, 768);
constexpr float kFrameInterval = 0.016666668f;  // 60 frames per second
constexpr const char* kSearchPaths[] = {"res", "res/ui"};

}  // namespace

void GameApplication::configureSurface(ke::SurfaceAttributes& attributes) {
    attributes.red = 8;
    attributes.green = 8;
    attributes.blue = 8;
    attributes.alpha = 8;
    attributes.depth = 24;
    attributes.stencil = 8;
}

ke::FitPolicy GameApplication::fitPolicyFor(const ke::Size& frame) {
    const float ratio = frame.width / frame.height;
    return ratio <= 1.0f ? ke::FitPolicy::kFixedWidth : ke::FitPolicy::kFixedHeight;
}

bool GameApplication::onLaunched() {
    ke::Director& director = ke::Director::get();
    if (!director.getView()) {
        // A desktop build: the phone's view does not exist, so the game asks for a window.
        director.setView(ke::View::createWindowed(kWindowTitle, kWindowRect, kWindowZoom));
    }
    const ke::View* view = director.getView();
    const ke::Size frame = view ? view->getFrameSize() : director.getFrameSize();
    director.setDesignResolution(kDesignSize, fitPolicyFor(frame));
    director.setDisplayStats(false);
    director.setAnimationInterval(kFrameInterval);
    // Appended after the engine's own paths, so bare names such as "logo.png" are found in the pack.
    for (const char* path : kSearchPaths) {
        ke::Files::get().addSearchPath(path);
    }
    GamePresenter::getInstance()->gameStart();
    return true;
}

void GameApplication::onEnterBackground() {
    ke::Director::get().stopAnimation();
}

void GameApplication::onEnterForeground() {
    ke::Director::get().startAnimation();
}
