/*
 * Runs the engine's frame loop, virtual clock, scene switches and screen-fit arithmetic. Each
 * stepFrame() delivers a waiting scene entrance, advances the clock by a fixed interval, runs
 * actions and then the scheduler, and drains the autorelease pool. Scene changes rely on that
 * drain: a scene taken off the stage is autoreleased, so its own code can finish first. Frame size
 * and design resolution both feed applyDesignResolution(), whose scale frameToDesign() then uses
 * to convert input positions.
 */
#include "engine/core/director.h"

#include <cmath>
#include <ctime>

#include "engine/base/log.h"
#include "engine/core/action.h"
#include "engine/core/application.h"
#include "engine/core/events.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/sprite.h"

namespace ke {
namespace {

constexpr Size kDefaultSize{1024, 768};
constexpr float kDefaultInterval = 1.0f / 60.0f;

// Guards the divisions in applyDesignResolution(). A NaN side fails the comparison too, so it is
// rejected along with zero and negative ones.
bool isPositive(const Size& size) {
    return size.width > 0 && size.height > 0;
}

}  // namespace

Director& Director::get() {
    // Never destroyed: nodes released during static destruction still reach the managers.
    static Director* director = new Director();
    return *director;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()),
      startTime_(wallClockSeconds()) {}

double Director::wallClockSeconds() {
    return static_cast<double>(std::time(nullptr));
}

// Defined here, where Scheduler, ActionManager and EventDispatcher are complete types; the header
// only forward-declares them, and unique_ptr cannot delete an incomplete type.
Director::~Director() = default;

void Director::reset() {
    // The scene is torn down while the managers still hold its callbacks, actions and listeners,
    // so its leave and cleanup code finds them intact.
    if (RefPtr<Scene> old = std::move(runningScene_)) {
        if (old->isRunning()) {
            old->onLeaveStage();
        }
        old->cleanup();
        old.autorelease();
    }
    entrancePending_ = false;
    scheduler_->unscheduleEverything();
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllListeners();
    SpriteFrameCache::get().removeAllSpriteFrames();
    AnimationCache::get().removeAllAnimations();
    PictureInfo::clearCache();
    view_.reset();
    // Written directly rather than through applyDesignResolution(): with no policy the design size
    // equals the frame size and the scale is 1, which these defaults already satisfy.
    frameSize_ = kDefaultSize;
    requestedDesign_ = kDefaultSize;
    policy_ = FitPolicy::kFixedHeight;
    hasPolicy_ = false;
    designSize_ = kDefaultSize;
    contentScale_ = 1.0f;
    displayStats_ = false;
    animationInterval_ = kDefaultInterval;
    animating_ = true;
    startTime_ = wallClockSeconds();
    elapsed_ = 0;
    frames_ = 0;
    // Comes last so that objects autoreleased during the teardown, the old scene among them, go
    // once the managers and caches are empty.
    AutoreleasePool::get().drain();
}

// --- view

void Director::setView(View* view) {
    if (view == view_) {
        return;
    }
    view_ = view;
    // A null view, or one that has no usable size yet, leaves the previous frame size and fit in
    // place.
    if (view_ && isPositive(view_->getFrameSize())) {
        frameSize_ = view_->getFrameSize();
        applyDesignResolution();
    }
}

void Director::setFrameSize(const Size& pixels) {
    if (!isPositive(pixels)) {
        log("director: frame size %gx%g ignored", pixels.width, pixels.height);
        return;
    }
    frameSize_ = pixels;
    if (view_) {
        view_->setFrameSize(pixels);
    }
    applyDesignResolution();
}

void Director::setDesignResolution(const Size& design, FitPolicy policy) {
    if (!isPositive(design)) {
        log("director: design resolution %gx%g ignored", design.width, design.height);
        return;
    }
    requestedDesign_ = design;
    policy_ = policy;
    hasPolicy_ = true;
    applyDesignResolution();
}

void Director::applyDesignResolution() {
    if (!hasPolicy_) {
        // No design resolution asked for: one point per pixel.
        designSize_ = frameSize_;
        contentScale_ = 1.0f;
        return;
    }
    // In double, so that a frame that fits exactly (2048x1536 onto 768 high) is not rounded up.
    const double frameW = frameSize_.width, frameH = frameSize_.height;
    if (policy_ == FitPolicy::kFixedWidth) {
        const double designW = requestedDesign_.width;
        // A 1280x721 frame with design width 1024 gives 721 * 1024 / 1280 = 576.8, rounded up to
        // 577 points, at scale 1.25.
        designSize_ = {requestedDesign_.width, static_cast<float>(std::ceil(frameH * designW / frameW))};
        contentScale_ = static_cast<float>(frameW / designW);
    } else {
        const double designH = requestedDesign_.height;
        // A 1920x1080 frame with design height 768 gives 1365.33, rounded up to 1366 points wide.
        designSize_ = {static_cast<float>(std::ceil(frameW * designH / frameH)), requestedDesign_.height};
        contentScale_ = static_cast<float>(frameH / designH);
    }
}

Vec2 Director::frameToDesign(const Vec2& framePixel) const {
    // The design rectangle sits on the frame's lower-left corner; the rounded-up fraction of a
    // point is off the top edge.
    return {framePixel.x / contentScale_, (frameSize_.height - framePixel.y) / contentScale_};
}

// --- clock

void Director::setAnimationInterval(float seconds) {
    // Written as a negated comparison so that NaN is refused as well.
    if (!(seconds > 0)) {
        log("director: animation interval %g ignored", seconds);
        return;
    }
    animationInterval_ = seconds;
}

void Director::stepFrame() {
    startPendingScene();
    if (animating_) {
        scheduler_->beginFrame();
        // Copied once, so a callback that changes the interval affects the next frame and not the
        // rest of this one.
        const float dt = animationInterval_;
        elapsed_ += dt;
        ++frames_;
        actionManager_->update(dt);
        scheduler_->tick(dt);
    }
    AutoreleasePool::get().drain();
}

// --- scenes

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        log("director: runWithScene of a null scene ignored");
        return;
    }
    if (runningScene_) {
        replaceScene(scene);
        return;
    }
    if (scene->getParent()) {
        log("director: runWithScene of a scene that has a parent ignored");
        return;
    }
    runningScene_ = scene;
    entrancePending_ = true;
    scene->onEnterStage();
}

void Director::replaceScene(Scene* scene) {
    if (!runningScene_) {
        runWithScene(scene);
        return;
    }
    if (!scene || scene == runningScene_ || scene->getParent()) {
        log("director: replaceScene with %s ignored", !scene                   ? "a null scene"
                                                      : scene == runningScene_ ? "the running scene"
                                                                               : "a scene that has a parent");
        return;
    }
    RefPtr<Scene> old = std::move(runningScene_);
    runningScene_ = scene;
    // This scene gets its entrance below; a flag left over from a first scene replaced before any
    // frame would deliver it a second time.
    entrancePending_ = false;
    if (old->isRunning()) {
        old->onLeaveStage();
    }
    old->cleanup();
    // The old scene may be replacing itself from one of its own callbacks: it goes at the end
    // of the frame, not now.
    old.autorelease();
    scene->onEnterStage();
    // onEnterStage() may itself have switched scenes, in which case this one has already left and
    // must not get an entrance.
    if (runningScene_ == scene && scene->isRunning()) {
        scene->onEntranceFinished();
    }
}

void Director::startPendingScene() {
    if (!entrancePending_) {
        return;
    }
    // Cleared before the callback, so the entrance is delivered once even if the callback steps
    // into director code again.
    entrancePending_ = false;
    if (runningScene_ && runningScene_->isRunning()) {
        const RefPtr<Scene> scene = runningScene_;
        scene->onEntranceFinished();
    }
}

void Director::render(Renderer& renderer) {
    renderer.beginFrame(designSize_);
    if (runningScene_) {
        // Holds the scene for the whole visit, even if something drawn changes the running scene.
        const RefPtr<Scene> scene = runningScene_;
        scene->visit(renderer, AffineTransform::identity(), 255);
    }
    renderer.endFrame();
}

Scheduler& Director::getScheduler() {
    return *scheduler_;
}

ActionManager& Director::getActionManager() {
    return *actionManager_;
}

EventDispatcher& Director::getEventDispatcher() {
    return *eventDispatcher_;
}

}  // namespace ke
