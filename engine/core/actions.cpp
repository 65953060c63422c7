// The single actions: moves, scales, turns, fades, blinks, waits, calls and frame animations.
#include "engine/core/actions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/action_timed.h"
#include "engine/core/action_tween.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

namespace ke {

// t is passed on unclamped, and results may leave 0..1 too: a back-out at t = 0.5 has u = -0.5 and
// gives 0.25 * 0.35079 + 1, about 1.088.
float easeValue(Ease ease, float t) {
    return detail::easeCurve(ease, t);
}

namespace detail {

// NaN fails the >= 0 test and infinity the isfinite one, so both become 0 like a negative length.
// The step arithmetic can then count on a finite duration that is not negative.
float checkedDuration(const char* what, float seconds) {
    if (seconds >= 0 && std::isfinite(seconds)) {
        return seconds;
    }
    log("actions: %s with a length of %g s runs as an instant one", what, static_cast<double>(seconds));
    return 0;
}

// Starts and stops both raise run_, so a value noted earlier no longer matches once the action was
// restarted or stopped in between.
void EngineAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    ++run_;
}

void EngineAction::stop() {
    Action::stop();
    ++run_;
}

void TimedAction::startWithTarget(Node* target) {
    EngineAction::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

void TimedAction::step(float dt) {
    if (done_ || !target_) {
        return;
    }
    // A zero, negative or non-finite dt leaves the clock alone but still reaches update, so a
    // zero-length action completes even on a step of 0.
    if (dt > 0 && std::isfinite(dt)) {
        elapsed_ += dt;
    }
    float t = 1;
    // A zero duration ends here on its first step, which also keeps the division below from ever
    // seeing 0. With a duration of 2 and 0.5 elapsed, t is 0.25.
    if (elapsed_ + kEndSlack >= duration_) {
        done_ = true;  // before update: a call-function may restart this very action
    } else {
        t = static_cast<float>(elapsed_ / duration_);
    }
    // Must stay the last statement: update may restart this action, and anything written after it
    // would spoil the new run's state.
    update(t);
}

void InstantAction::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    fired_ = false;
}

void InstantAction::update(float t) {
    if (t >= 1 && !fired_ && target_) {
        // Set before fire: if the call restarts this action, startWithTarget clears the flag for
        // the new run, and setting it afterwards would keep that run from firing.
        fired_ = true;
        fire();
    }
}

}  // namespace detail

namespace {

using detail::checkedDuration;
using detail::InstantAction;
using detail::TimedAction;

using detail::TweenKind;

// Moves, scales, turns, fades and waits: one class, its state a Tween, which the action manager
// may also keep in its own table and step there (see action_tween.h).
class TweenAction final : public TimedAction {
  public:
    TweenAction(TweenKind kind, float duration, Vec2 to) : TimedAction(duration), kind_(kind) {
        // For the "by" kinds this is the change (a factor for a scale), for the "to" kinds the
        // final value. Turns and fades use x alone.
        tween_.to = to;
    }
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        // Reads the node's values at the start of the run, not when the action was made, so in a
        // sequence it goes on from where the step before left the node.
        detail::TweenStepper(tween_).begin(kind_, *target);
        lastFactor_ = {1, 1};
    }
    void update(float t) override {
        if (target_) {
            // The member is assigned only after apply returns, so the last lambda still reads the
            // previous step's factor. Say a scale by 3 starts on a node of scale 0: at t = 0.5 the
            // factor is 2 and the scale stays 0. If code then sets the scale to 4, the next step
            // takes 4 / 2 = 2 as the starting point, and the end gives 2 * 3 = 6.
            lastFactor_ = detail::TweenStepper(tween_).apply(
                kind_, detail::TweenStepper::positionOf(*target_), [this] { return target_; }, t,
                [this] { return lastFactor_; });
        }
    }
    Action* clone() const override {
        // Only the settings are copied, not the progress: the clone takes its own starting point
        // when it is started.
        return detail::autoreleased<TweenAction>(kind_, getDuration(), tween_.to);
    }

  private:
    detail::PackedForm packedForm() const override {
        // A scale by of an endless factor has no factor to step back from once its node is
        // scaled to 0 meanwhile: such a rare one keeps to its object.
        const bool finite = std::isfinite(tween_.to.x) && std::isfinite(tween_.to.y);
        // Groups as (not a scale by, or finite) ? kTween : kNone, so an endless value in another
        // kind does not keep it out of the table.
        return kind_ != TweenKind::kScaleBy || finite ? detail::PackedForm::kTween
                                                      : detail::PackedForm::kNone;
    }
    // A single action has just step 0, and false tells the caller there is no such step. The tween
    // is copied as it stands, starting point included, so stepping the copy leaves tween_
    // unchanged. out->ease is left as it was, since eased is false.
    bool packStep(size_t index, detail::PackedStep* out) override {
        if (index != 0) {
            return false;
        }
        out->tween = tween_;
        out->duration = getDuration();
        out->kind = kind_;
        out->eased = false;
        return true;
    }

    TweenKind kind_;
    Vec2 lastFactor_ = {1, 1};  // a scale by's factor at its previous step
    detail::Tween tween_;
};

// Blinks `times` times: the length is cut into `times` equal slices, and in each the node shows
// the opposite of its own visibility for the first half and its own for the second. The node's
// visibility is back at the end, also when the blink is stopped early.
class Blink final : public TimedAction {
  public:
    Blink(float duration, int times) : TimedAction(duration), times_(times) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        // Taken anew at each start, so a node that is hidden at that moment blinks into view first
        // and ends hidden.
        original_ = target->isVisible();
    }
    void update(float t) override {
        if (!target_) {
            return;
        }
        bool visible = original_;
        // Both ends, a count of 0 and an eased t outside 0..1 all show the node's own visibility.
        if (t > 0 && t < 1 && times_ > 0) {
            const double phase = static_cast<double>(t) * times_;
            // The != flips the first half of a slice. With 3 times, t = 0.4 gives phase 1.2,
            // fraction 0.2, so the opposite shows; t = 0.5 gives 1.5, fraction 0.5, so its own
            // shows.
            visible = (phase - std::floor(phase) < 0.5) != original_;
        }
        show(visible);
    }
    void stop() override {
        // The node may be gone by the time the blink is stopped, so it is checked before it is
        // touched, and the visibility goes back before the base class stops.
        if (detail::isAlive(target_)) {
            show(original_);
        }
        TimedAction::stop();
    }
    Action* clone() const override { return detail::autoreleased<Blink>(getDuration(), times_); }

  private:
    // Reads target_ unchecked: callers make sure of it first.
    void show(bool visible) {
        if (target_->isVisible() != visible) {
            target_->setVisible(visible);
        }
    }
    int times_;
    bool original_ = true;
};

// Frame i of n (over all loops) shows from i * delay; the last one stays at the end unless the
// animation asks for the sprite's own picture back.
class Animate final : public TimedAction {
  public:
    // The animation must not be null, as its length is read at once; act::animate refuses null
    // before this. A loop count below 1 counts as 1, and 4 frames over 3 loops make 12 units.
    explicit Animate(Animation* animation)
        : TimedAction(
              checkedDuration("animate", animation->getDuration() * static_cast<float>(loopsOf(animation)))),
          animation_(animation),
          units_(animation->getFrames().size() * static_cast<size_t>(loopsOf(animation))) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        // On a node that is not a sprite this is null and update shows nothing, but the action
        // still takes its full length.
        sprite_ = dynamic_cast<Sprite*>(target);
        // Forgets the last run's unit, or show(0) would be skipped when that run ended on unit 0.
        shown_ = kNone;
        if (!sprite_) {
            log("actions: frame animation on node '%s', which is not a sprite (nothing shown)",
                target->getName().c_str());
            return;
        }
        // Has to come before show(0), which replaces the picture being saved.
        original_ = sprite_->getSpriteFrame();
        show(0);
    }
    void update(float t) override {
        // Without frames units_ is 0, and units_ - 1 below would wrap to a huge number.
        if (!sprite_ || !target_ || units_ == 0) {
            return;
        }
        if (t >= 1) {
            if (animation_->getRestoreOriginalFrame()) {
                restore();
            } else {
                show(units_ - 1);
            }
            return;
        }
        // A hair of slack: frame i must show on the frame whose clock reaches i * delay.
        const double unit = std::floor(std::max(0.0, static_cast<double>(t) * units_ + 1e-4));
        // With 12 units from 4 frames, t = 0.5 gives unit 6, which show turns into frame 6 % 4 =
        // 2. The min keeps the slack from reaching past the last unit; the max above keeps a
        // negative eased t out of the unsigned cast.
        show(std::min(static_cast<size_t>(unit), units_ - 1));
    }
    void stop() override {
        // sprite_ points to the same node as target_, so the alive check covers both. When the
        // animation does not restore, a stopped sprite keeps the frame it has.
        if (sprite_ && detail::isAlive(target_) && animation_->getRestoreOriginalFrame()) {
            restore();
        }
        sprite_ = nullptr;
        TimedAction::stop();
    }
    Action* clone() const override { return detail::autoreleased<Animate>(animation_.get()); }

  private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    static int loopsOf(const Animation* animation) { return std::max(1, animation->getLoops()); }

    void show(size_t unit) {
        const auto& frames = animation_->getFrames();
        // Compares units rather than frames, so steps within one unit leave the sprite alone,
        // while the next loop's first unit sets its frame again.
        if (frames.empty() || unit == shown_) {
            return;
        }
        shown_ = unit;
        sprite_->setSpriteFrame(frames[unit % frames.size()].get());
    }
    // A sprite that had no picture keeps the last frame: there is nothing to go back to.
    void restore() {
        if (original_ && sprite_->getSpriteFrame() != original_.get()) {
            sprite_->setSpriteFrame(original_.get());
        }
        // The sprite no longer shows that unit, so a later show of the same one must not be
        // skipped.
        shown_ = kNone;
    }

    RefPtr<Animation> animation_;
    size_t units_;
    Sprite* sprite_ = nullptr;
    RefPtr<SpriteFrame> original_;
    size_t shown_ = kNone;
};

// --- instant actions

class Call final : public InstantAction {
  public:
    explicit Call(std::function<void()> fn) : fn_(std::move(fn)) {}
    // The std::function is copied, so what it captured by value is separate in each clone, while
    // captured pointers and references are shared.
    Action* clone() const override { return detail::autoreleased<Call>(fn_); }

  private:
    void fire() override {
        if (fn_) {
            fn_();
        }
    }
    std::function<void()> fn_;
};

class CallWithNode final : public InstantAction {
  public:
    explicit CallWithNode(std::function<void(Node*)> fn) : fn_(std::move(fn)) {}
    Action* clone() const override { return detail::autoreleased<CallWithNode>(fn_); }

  private:
    void fire() override {
        if (fn_) {
            // Not null here: InstantAction::update tests target_ before it calls fire.
            fn_(target_);
        }
    }
    std::function<void(Node*)> fn_;
};

class RemoveSelf final : public InstantAction {
  public:
    Action* clone() const override { return detail::autoreleased<RemoveSelf>(); }

  private:
    void fire() override {
        // A node without a parent is left as it is. The done and fired flags are already set by
        // now, so nothing in this action is written after the removal.
        if (target_->getParent()) {
            target_->removeFromParent(true);
        }
    }
};

class SetVisible final : public InstantAction {
  public:
    explicit SetVisible(bool visible) : visible_(visible) {}
    Action* clone() const override { return detail::autoreleased<SetVisible>(visible_); }

  private:
    void fire() override { target_->setVisible(visible_); }
    bool visible_;
};

}  // namespace

namespace act {

Action* moveBy(float duration, const Vec2& delta) {
    return detail::autoreleased<TweenAction>(TweenKind::kMoveBy, checkedDuration("moveBy", duration), delta);
}

Action* moveTo(float duration, const Vec2& position) {
    return detail::autoreleased<TweenAction>(TweenKind::kMoveTo, checkedDuration("moveTo", duration),
                                             position);
}

Action* scaleBy(float duration, float factor) {
    return scaleBy(duration, factor, factor);
}

Action* scaleBy(float duration, float sx, float sy) {
    return detail::autoreleased<TweenAction>(TweenKind::kScaleBy, checkedDuration("scaleBy", duration),
                                             Vec2(sx, sy));
}

Action* scaleTo(float duration, float scale) {
    return scaleTo(duration, scale, scale);
}

Action* scaleTo(float duration, float sx, float sy) {
    return detail::autoreleased<TweenAction>(TweenKind::kScaleTo, checkedDuration("scaleTo", duration),
                                             Vec2(sx, sy));
}

Action* rotateBy(float duration, float degrees) {
    return detail::autoreleased<TweenAction>(TweenKind::kRotateBy, checkedDuration("rotateBy", duration),
                                             Vec2(degrees, 0));
}

Action* rotateTo(float duration, float degrees) {
    return detail::autoreleased<TweenAction>(TweenKind::kRotateTo, checkedDuration("rotateTo", duration),
                                             Vec2(degrees, 0));
}

Action* fadeIn(float duration) {
    // Starts from the node's present opacity, not from 0: from 128, halfway is 191.5, rounded to
    // 192. A bad length is logged as fadeTo's.
    return fadeTo(duration, 255);
}

Action* fadeOut(float duration) {
    return fadeTo(duration, 0);
}

Action* fadeTo(float duration, uint8_t opacity) {
    return detail::autoreleased<TweenAction>(TweenKind::kFadeTo, checkedDuration("fadeTo", duration),
                                             Vec2(static_cast<float>(opacity), 0));
}

Action* blink(float duration, int times) {
    if (times < 0) {
        log("actions: blink of %d times keeps the node as it is", times);
        // With 0 times, update keeps the node's own visibility, yet the action still lasts its
        // full duration.
        times = 0;
    }
    return detail::autoreleased<Blink>(checkedDuration("blink", duration), times);
}

Action* delay(float duration) {
    // Its steps change nothing on the node; only the length counts.
    return detail::autoreleased<TweenAction>(TweenKind::kDelay, checkedDuration("delay", duration), Vec2());
}

Action* call(std::function<void()> fn) {
    if (!fn) {
        log("actions: call of an empty function (does nothing)");
    }
    // An empty function still gives an action, so a list built with it gets no null entry; fire
    // skips the call.
    return detail::autoreleased<Call>(std::move(fn));
}

Action* callWithNode(std::function<void(Node*)> fn) {
    if (!fn) {
        log("actions: callWithNode of an empty function (does nothing)");
    }
    return detail::autoreleased<CallWithNode>(std::move(fn));
}

Action* removeSelf() {
    return detail::autoreleased<RemoveSelf>();
}

Action* show() {
    return detail::autoreleased<SetVisible>(true);
}

Action* hide() {
    return detail::autoreleased<SetVisible>(false);
}

Action* animate(Animation* animation) {
    // Checked before construction, since Animate reads the animation in its initializers. Callers
    // get null back.
    if (!animation) {
        log("actions: animate of a null animation refused");
        return nullptr;
    }
    return detail::autoreleased<Animate>(animation);
}

}  // namespace act
}  // namespace ke
