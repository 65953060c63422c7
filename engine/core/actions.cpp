// The single actions: moves, scales, turns, fades, blinks, waits, calls and frame animations.
#include "engine/core/actions.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/action_timed.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

namespace ke {

float easeValue(Ease ease, float t) {
    // The curves are exact at both ends, so an eased action ends precisely where it should.
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    constexpr double kOvershoot = 1.70158;
    const double x = t;
    switch (ease) {
        case Ease::kBackIn:
            return static_cast<float>(x * x * ((kOvershoot + 1) * x - kOvershoot));
        case Ease::kBackOut: {
            const double u = x - 1;
            return static_cast<float>(u * u * ((kOvershoot + 1) * u + kOvershoot) + 1);
        }
        case Ease::kSineIn:
            // In floats: the double cosine costs a frame of a thousand sprites noticeably more.
            return 1.0f - std::cos(t * static_cast<float>(M_PI) / 2);
        case Ease::kCubicIn:
            return static_cast<float>(x * x * x);
        case Ease::kCubicOut: {
            const double u = x - 1;
            return static_cast<float>(u * u * u + 1);
        }
    }
    return t;
}

namespace detail {

float checkedDuration(const char* what, float seconds) {
    if (seconds >= 0 && std::isfinite(seconds)) {
        return seconds;
    }
    log("actions: %s with a length of %g s runs as an instant one", what, static_cast<double>(seconds));
    return 0;
}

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
    if (dt > 0 && std::isfinite(dt)) {
        elapsed_ += dt;
    }
    float t = 1;
    if (elapsed_ + kEndSlack >= duration_) {
        done_ = true;  // before update: a call-function may restart this very action
    } else {
        t = static_cast<float>(elapsed_ / duration_);
    }
    update(t);
}

void InstantAction::startWithTarget(Node* target) {
    TimedAction::startWithTarget(target);
    fired_ = false;
}

void InstantAction::update(float t) {
    if (t >= 1 && !fired_ && target_) {
        fired_ = true;
        fire();
    }
}

}  // namespace detail

namespace {

using detail::checkedDuration;
using detail::InstantAction;
using detail::TimedAction;

// a + (b - a) * t that lands exactly on b at t = 1 (and overshoots with eased t outside 0..1).
float lerp(float a, float b, float t) {
    return t == 1.0f ? b : a + (b - a) * t;
}
Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

// --- relative actions: each step applies only its own change since the previous step. The
// action remembers where it put the node; when code (or another action) moved the node since,
// that move is folded into the action's starting point, and the node keeps both changes.

class MoveBy final : public TimedAction {
  public:
    MoveBy(float duration, Vec2 delta) : TimedAction(duration), delta_(delta) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        start_ = last_ = target->getPosition();
    }
    void update(float t) override {
        if (!target_) {
            return;
        }
        const Vec2 now = target_->getPosition();
        if (!(now == last_)) {
            start_ += now - last_;
        }
        last_ = start_ + delta_ * t;
        target_->setPosition(last_);
    }
    Action* clone() const override { return detail::autoreleased<MoveBy>(getDuration(), delta_); }

  private:
    Vec2 delta_;
    Vec2 start_;
    Vec2 last_;
};

class RotateBy final : public TimedAction {
  public:
    RotateBy(float duration, float degrees) : TimedAction(duration), degrees_(degrees) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        start_ = last_ = target->getRotation();
    }
    void update(float t) override {
        if (!target_) {
            return;
        }
        const float now = target_->getRotation();
        if (now != last_) {
            start_ += now - last_;
        }
        last_ = start_ + degrees_ * t;
        target_->setRotation(last_);
    }
    Action* clone() const override { return detail::autoreleased<RotateBy>(getDuration(), degrees_); }

  private:
    float degrees_;
    float start_ = 0;
    float last_ = 0;
};

// Scales by a factor that grows from 1 to the given one; a scale set meanwhile multiplies in.
class ScaleBy final : public TimedAction {
  public:
    ScaleBy(float duration, float sx, float sy) : TimedAction(duration), x_{sx}, y_{sy} {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        x_.begin(target->getScaleX());
        y_.begin(target->getScaleY());
    }
    void update(float t) override {
        if (!target_) {
            return;
        }
        const float sx = x_.at(target_->getScaleX(), t);
        const float sy = y_.at(target_->getScaleY(), t);
        target_->setScale(sx, sy);
    }
    Action* clone() const override {
        return detail::autoreleased<ScaleBy>(getDuration(), x_.factor, y_.factor);
    }

  private:
    struct Axis {
        float factor = 1;
        float start = 1;
        float last = 1;
        float lastFactor = 1;

        void begin(float scale) {
            start = last = scale;
            lastFactor = 1;
        }
        float at(float now, float t) {
            if (now != last) {
                // Fold the outside change in as a ratio; a scale of 0 has none, so the starting
                // point is recovered from the factor instead.
                if (last != 0) {
                    start *= now / last;
                } else {
                    start = lastFactor != 0 ? now / lastFactor : now;
                }
            }
            lastFactor = lerp(1.0f, factor, t);
            last = start * lastFactor;
            return last;
        }
    };
    Axis x_;
    Axis y_;
};

// --- absolute actions: from the value the node had when the action started to the given one.

class MoveTo final : public TimedAction {
  public:
    MoveTo(float duration, Vec2 end) : TimedAction(duration), end_(end) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        start_ = target->getPosition();
    }
    void update(float t) override {
        if (target_) {
            target_->setPosition(lerp(start_, end_, t));
        }
    }
    Action* clone() const override { return detail::autoreleased<MoveTo>(getDuration(), end_); }

  private:
    Vec2 end_;
    Vec2 start_;
};

class ScaleTo final : public TimedAction {
  public:
    ScaleTo(float duration, float sx, float sy) : TimedAction(duration), end_(sx, sy) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        start_ = {target->getScaleX(), target->getScaleY()};
    }
    void update(float t) override {
        if (target_) {
            const Vec2 s = lerp(start_, end_, t);
            target_->setScale(s.x, s.y);
        }
    }
    Action* clone() const override { return detail::autoreleased<ScaleTo>(getDuration(), end_.x, end_.y); }

  private:
    Vec2 end_;
    Vec2 start_;
};

// Turns from the node's rotation to the given one the plain way (no wrap at 360), so rotateTo(1, 0)
// from 350 degrees turns back through 349..1.
class RotateTo final : public TimedAction {
  public:
    RotateTo(float duration, float degrees) : TimedAction(duration), end_(degrees) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        start_ = target->getRotation();
    }
    void update(float t) override {
        if (target_) {
            target_->setRotation(lerp(start_, end_, t));
        }
    }
    Action* clone() const override { return detail::autoreleased<RotateTo>(getDuration(), end_); }

  private:
    float end_;
    float start_ = 0;
};

class FadeTo final : public TimedAction {
  public:
    FadeTo(float duration, uint8_t opacity) : TimedAction(duration), end_(opacity) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        start_ = target->getOpacity();
    }
    void update(float t) override {
        if (!target_) {
            return;
        }
        // An eased fade may overshoot: the opacity stays within 0..255.
        const float value = std::clamp(lerp(start_, end_, t), 0.0f, 255.0f);
        const auto opacity = static_cast<uint8_t>(std::lround(value));
        if (target_->getOpacity() != opacity) {
            target_->setOpacity(opacity);
        }
    }
    Action* clone() const override { return detail::autoreleased<FadeTo>(getDuration(), end_); }

  private:
    uint8_t end_;
    float start_ = 0;
};

// Blinks `times` times: the length is cut into `times` equal slices, and in each the node shows
// the opposite of its own visibility for the first half and its own for the second. The node's
// visibility is back at the end, also when the blink is stopped early.
class Blink final : public TimedAction {
  public:
    Blink(float duration, int times) : TimedAction(duration), times_(times) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        original_ = target->isVisible();
    }
    void update(float t) override {
        if (!target_) {
            return;
        }
        bool visible = original_;
        if (t > 0 && t < 1 && times_ > 0) {
            const double phase = static_cast<double>(t) * times_;
            visible = (phase - std::floor(phase) < 0.5) != original_;
        }
        show(visible);
    }
    void stop() override {
        if (detail::isAlive(target_)) {
            show(original_);
        }
        TimedAction::stop();
    }
    Action* clone() const override { return detail::autoreleased<Blink>(getDuration(), times_); }

  private:
    void show(bool visible) {
        if (target_->isVisible() != visible) {
            target_->setVisible(visible);
        }
    }
    int times_;
    bool original_ = true;
};

class Delay final : public TimedAction {
  public:
    explicit Delay(float duration) : TimedAction(duration) {}
    void update(float) override {}
    Action* clone() const override { return detail::autoreleased<Delay>(getDuration()); }
};

// Frame i of n (over all loops) shows from i * delay; the last one stays at the end unless the
// animation asks for the sprite's own picture back.
class Animate final : public TimedAction {
  public:
    explicit Animate(Animation* animation)
        : TimedAction(
              checkedDuration("animate", animation->getDuration() * static_cast<float>(loopsOf(animation)))),
          animation_(animation),
          units_(animation->getFrames().size() * static_cast<size_t>(loopsOf(animation))) {}
    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        sprite_ = dynamic_cast<Sprite*>(target);
        shown_ = kNone;
        if (!sprite_) {
            log("actions: frame animation on node '%s', which is not a sprite (nothing shown)",
                target->getName().c_str());
            return;
        }
        original_ = sprite_->getSpriteFrame();
        show(0);
    }
    void update(float t) override {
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
        show(std::min(static_cast<size_t>(unit), units_ - 1));
    }
    void stop() override {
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
    return detail::autoreleased<MoveBy>(checkedDuration("moveBy", duration), delta);
}

Action* moveTo(float duration, const Vec2& position) {
    return detail::autoreleased<MoveTo>(checkedDuration("moveTo", duration), position);
}

Action* scaleBy(float duration, float factor) {
    return scaleBy(duration, factor, factor);
}

Action* scaleBy(float duration, float sx, float sy) {
    return detail::autoreleased<ScaleBy>(checkedDuration("scaleBy", duration), sx, sy);
}

Action* scaleTo(float duration, float scale) {
    return scaleTo(duration, scale, scale);
}

Action* scaleTo(float duration, float sx, float sy) {
    return detail::autoreleased<ScaleTo>(checkedDuration("scaleTo", duration), sx, sy);
}

Action* rotateBy(float duration, float degrees) {
    return detail::autoreleased<RotateBy>(checkedDuration("rotateBy", duration), degrees);
}

Action* rotateTo(float duration, float degrees) {
    return detail::autoreleased<RotateTo>(checkedDuration("rotateTo", duration), degrees);
}

Action* fadeIn(float duration) {
    return fadeTo(duration, 255);
}

Action* fadeOut(float duration) {
    return fadeTo(duration, 0);
}

Action* fadeTo(float duration, uint8_t opacity) {
    return detail::autoreleased<FadeTo>(checkedDuration("fadeTo", duration), opacity);
}

Action* blink(float duration, int times) {
    if (times < 0) {
        log("actions: blink of %d times keeps the node as it is", times);
        times = 0;
    }
    return detail::autoreleased<Blink>(checkedDuration("blink", duration), times);
}

Action* delay(float duration) {
    return detail::autoreleased<Delay>(checkedDuration("delay", duration));
}

Action* call(std::function<void()> fn) {
    if (!fn) {
        log("actions: call of an empty function (does nothing)");
    }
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
    if (!animation) {
        log("actions: animate of a null animation refused");
        return nullptr;
    }
    return detail::autoreleased<Animate>(animation);
}

}  // namespace act
}  // namespace ke
