#pragma once
// The director: the view's sizes, the virtual clock, the running scene and the frame loop.
//
// Nothing here reads the wall clock. A front end (the desktop window, the headless runner, the
// tests) calls stepFrame() once per frame; each frame advances the virtual time by the animation
// interval.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace ke {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;
class View;

// Both keep one scale for both axes; the other design side is rounded up to cover the frame.
enum class FitPolicy {
    kFixedWidth,   // design width kept; design height = frame height / (frame width / design width)
    kFixedHeight,  // design height kept; design width = frame width / (frame height / design height)
};

class Director {
  public:
    static Director& get();
    // Ends the running scene, clears every scheduled callback, action, listener and cache and
    // restores the defaults: a fresh engine for the next test.
    void reset();

    // --- view: the surface made before launch (Android) or by the game (desktop); null until set.
    // Setting a view takes its frame size.
    void setView(View* view);
    View* getView() const { return view_.get(); }
    void setFrameSize(const Size& pixels);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolution(const Size& design, FitPolicy policy);
    const Size& getDesignSize() const { return designSize_; }
    // Design points per pixel are the same on both axes; this is pixels per design point.
    float getContentScale() const { return contentScale_; }
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {}; }
    // Frame pixels (y down from the top-left, as windows report them) to design points (y up).
    Vec2 frameToDesign(const Vec2& framePixel) const;
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // --- clock
    void setAnimationInterval(float seconds);
    float getAnimationInterval() const { return animationInterval_; }
    // Frames stop advancing game time while the animation is stopped (background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    // Virtual seconds since the engine started, plus the start time.
    double getTime() const { return startTime_ + elapsed_; }
    // The "current time" the game seeds its random generator from, in seconds. A fresh engine
    // (and a reset one) starts from the wall clock, so that every launch on a phone plays a new
    // layout; tests and replays inject a start time so that a run repeats exactly.
    void setStartTime(double seconds) { startTime_ = seconds; }
    static double wallClockSeconds();
    // Frames that advanced the clock (frames stepped while stopped are not counted).
    uint64_t getFrameCount() const { return frames_; }

    // One frame: when animating, advance the clock by the interval, run actions, per-frame updates
    // and timers; then drain the autorelease pool (also while stopped).
    void stepFrame();

    // --- scenes
    // Makes scene the running scene (the first, or a replacement): the old one leaves the stage at
    // once and is released at the end of the frame; the new one enters the stage and gets its
    // entrance when it starts, at the beginning of the next stepFrame (at once when the director is
    // already running a scene). Null, the running scene or a scene with a parent: a log line.
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_.get(); }

    // Draws the running scene.
    void render(Renderer& renderer);

    Scheduler& getScheduler();
    ActionManager& getActionManager();
    EventDispatcher& getEventDispatcher();

  private:
    Director();
    ~Director();
    void applyDesignResolution();
    void startPendingScene();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Size frameSize_{1024, 768};
    Size requestedDesign_{1024, 768};
    FitPolicy policy_ = FitPolicy::kFixedHeight;
    bool hasPolicy_ = false;  // a design resolution was set: frame size changes refit it
    Size designSize_{1024, 768};
    float contentScale_ = 1.0f;
    bool displayStats_ = false;
    float animationInterval_ = 1.0f / 60.0f;
    bool animating_ = true;
    double startTime_ = 0;
    double elapsed_ = 0;
    uint64_t frames_ = 0;
    RefPtr<Scene> runningScene_;
    bool entrancePending_ = false;   // the first scene gets its entrance when the frames start
    RefPtr<View> view_;
};

}  // namespace ke
