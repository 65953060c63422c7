#pragma once
// The common timed actions (moves, scales, turns, fades and waits) as plain data. Such an action
// object keeps its state in a Tween, and the action manager can keep the same Tween in its own
// table and step it there, so that a crowd's frame reads one row per sprite and its node. Both
// ways run the arithmetic below, so a node ends up in the same place to the bit either way.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/geometry.h"
#include "engine/core/action_timed.h"
#include "engine/core/actions.h"
#include "engine/core/node.h"

namespace ke::detail {

// The easing curves (easeValue), here so that the action manager's table steps them in line.
// Inside its ends (0 < t < 1), where a timed action spends nearly all its frames:
inline float easeBetween(Ease ease, float t) {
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

inline float easeCurve(Ease ease, float t) {
    // The curves are exact at both ends, so an eased action ends precisely where it should.
    if (t == 0.0f || t == 1.0f) {
        return t;
    }
    return easeBetween(ease, t);
}

// a + (b - a) * t that lands exactly on b at t = 1 (and overshoots with eased t outside 0..1).
inline float lerp(float a, float b, float t) {
    return t == 1.0f ? b : a + (b - a) * t;
}
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

// How far along its time a timed action is: t = min(1, elapsed / duration), and whether that is
// its end (a step within kEndSlack of the end reaches it).
struct TimePoint {
    float t = 1;
    bool end = true;
};
inline TimePoint timePoint(double elapsed, float duration) {
    if (elapsed + kEndSlack >= duration) {
        return {};
    }
    return {static_cast<float>(elapsed / duration), false};
}

// Relative actions (move by, scale by, rotate by) apply only their own change since their
// previous step: when code or another action changed the node since, that change is folded into
// the starting point, and the node keeps both. Absolute ones go from where the node was when
// they started to the given value.
class TweenStepper {
  public:
    explicit TweenStepper(Tween& tween) : TweenStepper(tween.to, tween.from, tween.last) {}
    // The same state kept apart: the action manager's table keeps what a frame writes (`last`)
    // away from what it only reads.
    TweenStepper(const Vec2& to, Vec2& from, Vec2& last) : to_(to), from_(from), last_(last) {}

    void begin(TweenKind kind, const Node& node) {
        switch (kind) {
            case TweenKind::kMoveBy:
            case TweenKind::kMoveTo:
                from_ = last_ = node.getPosition();
                break;
            case TweenKind::kScaleBy:
            case TweenKind::kScaleTo:
                from_ = last_ = {node.getScaleX(), node.getScaleY()};
                break;
            case TweenKind::kRotateBy:
            case TweenKind::kRotateTo:
                from_ = last_ = {node.getRotation(), 0};
                break;
            case TweenKind::kFadeTo:
                from_ = last_ = {static_cast<float>(node.getOpacity()), 0};
                break;
            case TweenKind::kDelay:
                break;
        }
    }

    // Where a node's position is kept: moves write it there, with no need to read the node.
    static Vec2& positionOf(Node& node) { return *node.position_.value; }

    // Sets the node to point t of the action: a move changes `position` (the node's), the others
    // change the node that nodeOf() gives. A scale by also needs the factor it reached at its
    // previous step (1 before its first), asked of lastFactor only when the node was scaled to 0
    // meanwhile; it returns the factor it reaches now (others return 1).
    template <typename NodeOf, typename LastFactor>
    [[gnu::always_inline]] Vec2 apply(TweenKind kind, Vec2& position, const NodeOf& nodeOf, float t,
                                      const LastFactor& lastFactor) {
        // The move by first: what a crowd's sprites run most.
        if (kind == TweenKind::kMoveBy) {
            moveBy(position, t);
            return {1, 1};
        }
        switch (kind) {
            case TweenKind::kMoveBy:
                break;
            case TweenKind::kMoveTo:
                position = lerp(from_, to_, t);
                break;
            case TweenKind::kScaleBy:
                return scaleBy(nodeOf(), t, lastFactor);
            case TweenKind::kScaleTo: {
                const Vec2 s = lerp(from_, to_, t);
                nodeOf()->setScale(s.x, s.y);
                break;
            }
            case TweenKind::kRotateBy: {
                Node* node = nodeOf();
                const float now = node->getRotation();
                if (now != last_.x) {
                    from_.x += now - last_.x;
                }
                last_.x = from_.x + to_.x * t;
                node->setRotation(last_.x);
                break;
            }
            case TweenKind::kRotateTo:
                nodeOf()->setRotation(lerp(from_.x, to_.x, t));
                break;
            case TweenKind::kFadeTo: {
                // An eased fade may overshoot: the opacity stays within 0..255.
                const float value = std::clamp(lerp(from_.x, to_.x, t), 0.0f, 255.0f);
                const auto opacity = static_cast<uint8_t>(std::lround(value));
                Node* node = nodeOf();
                if (node->getOpacity() != opacity) {
                    node->setOpacity(opacity);
                }
                break;
            }
            case TweenKind::kDelay:
                break;
        }
        return {1, 1};
    }

    // A move by's point t (what apply does for one).
    void moveBy(Vec2& position, float t) {
        const Vec2 now = position;
        if (!(now == last_)) {
            from_ += now - last_;
        }
        last_ = from_ + to_ * t;
        position = last_;
    }

  private:
    const Vec2& to_;
    Vec2& from_;
    Vec2& last_;

    // Scales by a factor that grows from 1 to the given one; a scale set meanwhile multiplies in.
    // In line: made as a call, it had every other row's frame build the factor's closure for it.
    template <typename LastFactor>
    [[gnu::always_inline]] Vec2 scaleBy(Node* node, float t, const LastFactor& lastFactor) {
        const Vec2 now = {node->getScaleX(), node->getScaleY()};
        if (now.x != last_.x || now.y != last_.y) {
            // Fold the outside change in as a ratio; a scale of 0 has none, so the starting point
            // is recovered from the factor instead.
            const Vec2 factor = (last_.x != 0 && last_.y != 0) ? Vec2(1, 1) : lastFactor();
            from_.x = foldScale(from_.x, now.x, last_.x, factor.x);
            from_.y = foldScale(from_.y, now.y, last_.y, factor.y);
        }
        const Vec2 factor = {lerp(1.0f, to_.x, t), lerp(1.0f, to_.y, t)};
        last_ = {from_.x * factor.x, from_.y * factor.y};
        node->setScale(last_.x, last_.y);
        return factor;
    }
    static float foldScale(float start, float now, float last, float lastFactor) {
        if (now == last) {
            return start;
        }
        if (last != 0) {
            return start * (now / last);
        }
        return lastFactor != 0 ? now / lastFactor : now;
    }
};

// What an action is to the action manager's table: nothing it can keep (kNone), one common timed
// action, such an action on an eased clock, or a sequence of those two.
enum class PackedForm : uint8_t { kNone, kTween, kEasedTween, kSequence };

// One step of a packed action as the action manager's table keeps it.
struct PackedStep {
    Tween tween;
    float duration = 0;
    TweenKind kind = TweenKind::kDelay;
    bool eased = false;
    Ease ease = Ease::kSineIn;
};

// The way in to an action's packed form, for the manager and the composites.
struct Packing {
    static PackedForm form(const Action& action) { return action.packedForm(); }
    static bool packStep(Action& action, size_t index, PackedStep* out) {
        return action.packStep(index, out);
    }
    static void endPacked(Action& action) { action.endPacked(); }
};

}  // namespace ke::detail
