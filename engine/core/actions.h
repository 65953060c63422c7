#pragma once
// The actions the screens use. Each factory returns an autoreleased action, or null (with a log
// line) for arguments that cannot make one (a null inner action, an empty list).
//
// Exact arithmetic: an interval action of duration d at elapsed time e sets its value at
// t = min(1, e / d); a zero-length action completes on its first step. Relative actions (move by,
// scale by, rotate by) apply the change since their previous step, so they compose with other
// actions on the same node.
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/core/action.h"

namespace ke {

class Animation;
class Node;

enum class Ease {
    kBackIn,   // Penner back-in, overshoot 1.70158
    kBackOut,  // Penner back-out, overshoot 1.70158
    kSineIn,
    kCubicIn,
    kCubicOut,
};

// The easing curve itself, for tests and for callers that ease their own values.
float easeValue(Ease ease, float t);

namespace act {

Action* moveBy(float duration, const Vec2& delta);
Action* moveTo(float duration, const Vec2& position);
Action* scaleBy(float duration, float factor);
Action* scaleBy(float duration, float sx, float sy);
Action* scaleTo(float duration, float scale);
Action* scaleTo(float duration, float sx, float sy);
Action* rotateBy(float duration, float degrees);  // clockwise
Action* rotateTo(float duration, float degrees);
Action* fadeIn(float duration);   // to 255
Action* fadeOut(float duration);  // to 0
Action* fadeTo(float duration, uint8_t opacity);
// Blinks times times over duration: each of times equal slices flips the node's visibility for
// its first half and gives it back for the second. The visibility the node had is restored at
// the end, and also when the blink is stopped early.
Action* blink(float duration, int times);
Action* delay(float duration);
// Steps one after another. A never-ending action (repeatForever) is allowed only as the last step.
Action* sequence(std::initializer_list<Action*> steps);
Action* sequence(const std::vector<Action*>& steps);
// Steps at the same time; lasts as long as the longest.
Action* spawn(std::initializer_list<Action*> steps);
Action* spawn(const std::vector<Action*>& steps);
Action* repeat(Action* action, int times);
Action* repeatForever(Action* action);
// Calls fn once (with the node the action runs on). A null fn logs and makes a no-op action.
Action* call(std::function<void()> fn);
Action* callWithNode(std::function<void(Node*)> fn);
// Removes the node from its parent (with cleanup) when reached.
Action* removeSelf();
Action* show();
Action* hide();
// Shows the animation's frames on a sprite, delay per frame each; the last frame stays (unless
// the animation restores the original frame).
Action* animate(Animation* animation);
// The inner action run on an eased clock.
Action* ease(Ease ease, Action* inner);

}  // namespace act
}  // namespace ke
