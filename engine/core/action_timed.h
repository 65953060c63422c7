#pragma once
// Building blocks of the engine's own actions, shared by actions.cpp and action_composite.cpp.
// Screens use the factories of actions.h; nothing outside the engine's action files includes this.
#include <cstdint>

#include "engine/core/action.h"
#include "engine/core/node.h"

namespace ke::detail {

// A step that lands within this many seconds of an action's end counts as reaching it. Frames are
// float seconds: without the slack some lengths of a whole number of frames (241 frames, 4.0166667
// s) would end one frame late.
inline constexpr double kEndSlack = 1e-6;

// A node whose last reference is gone is being destroyed: an action stopped from its destructor
// must not restore its look any more (the derived parts of the node are already gone).
inline bool isAlive(const Node* node) {
    return node != nullptr && node->getReferenceCount() > 0;
}

// Seconds as given by a caller: negative, NaN or infinite lengths log and become 0.
float checkedDuration(const char* what, float seconds);

// Every engine action counts its runs, so that a composite can tell that a step it just ran
// stopped or restarted it (a call-function that stops its own sequence) and return at once.
class EngineAction : public Action {
  public:
    void startWithTarget(Node* target) override;
    void stop() override;

  protected:
    // Only ever compared with itself around one call (a step that stopped or restarted its own
    // action at least once moved it on), so wrapping round is harmless; 16 bits leave the rest of
    // the word to the timed actions' own fields, and a timed action fits 40 bytes.
    uint16_t getRun() const { return run_; }

  private:
    uint16_t run_ = 0;
};

// An action of a fixed length whose state follows its elapsed time: update(t) with
// t = min(1, elapsed / duration), done when the elapsed time reaches the duration.
class TimedAction : public EngineAction {
  public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }
    float getDuration() const override { return duration_; }

  protected:
    explicit TimedAction(float duration) : duration_(duration) {}

  private:
    void endPacked() override { done_ = true; }

    bool done_ = false;  // first: it fills the room the run counter leaves
    float duration_;
    double elapsed_ = 0;
};

// An action of no length that acts once, when its time reaches 1.
class InstantAction : public TimedAction {
  public:
    void startWithTarget(Node* target) override;
    void update(float t) override;

  protected:
    InstantAction() : TimedAction(0) {}
    virtual void fire() = 0;

  private:
    bool fired_ = false;
};

// Allocates an action and hands it to the autorelease pool, like every factory of actions.h.
template <typename T, typename... Args>
T* autoreleased(Args&&... args) {
    T* action = new T(static_cast<Args&&>(args)...);
    action->autorelease();
    return action;
}

}  // namespace ke::detail
