#include "engine/core/action.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "engine/base/block_pool.h"
#include "engine/base/log.h"
#include "engine/core/action_tween.h"
#include "engine/core/node.h"

namespace ke {
namespace {

BlockPool& pool() {
    // Never destroyed: actions released during static destruction still come back to it.
    static BlockPool* const kPool = new BlockPool(256);
    return *kPool;
}

}  // namespace

void* ActionMemory::allocate(size_t bytes) {
    return pool().allocate(bytes);
}

void ActionMemory::free(void* p, size_t bytes) {
    pool().free(p, bytes);
}

bool ActionMemory::isPooled() {
    return BlockPool::isPooled();
}

void* Action::operator new(size_t bytes) {
    return ActionMemory::allocate(bytes);
}

void Action::operator delete(void* p, size_t bytes) {
    ActionMemory::free(p, bytes);
}

detail::PackedForm Action::packedForm() const {
    return detail::PackedForm::kNone;
}

bool Action::packStep(size_t, detail::PackedStep*) {
    return false;
}

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

namespace {

constexpr int kNoTag = -1;

const char* nameOf(const Node* node) {
    return node ? node->getName().c_str() : "";
}

}  // namespace

// A step may stop its own action or others, run new ones, remove its node or replace the scene.
// So while the frame's pass runs no row loses its index: a removed action leaves an empty slot,
// a node that lost its last action is only marked gone, and both are swept away after the pass.
// Actions added during the pass take their first step in the next frame, like an action run from
// a touch or a timer. (A node's first action is only ever added with its row, and a row made
// during a pass lies past the rows that pass walks.)

static_assert(ActionManager::kRowBytes == 64, "a row is one cache line");
static_assert(ActionManager::kWrittenRowBytes == 32, "a frame writes half of it");

void ActionManager::push(size_t index, Action* action) {
    Slots& slots = slots_[index];
    if (slots.count == 0) {
        slots.first = action;
    } else {
        slots.more.push_back({action, updating_ ? pass_ : 0});
        rows_[index].set(kMore, true);
    }
    ++slots.count;
}

// Keeps a node's first action in its row when it is one the row can step. Its object has just
// started: the row takes over its state from there.
void ActionManager::pack(size_t index, Action* action) {
    const detail::PackedForm form = detail::Packing::form(*action);
    if (form == detail::PackedForm::kNone || slots_[index].count != 1 || slots_[index].first != action) {
        return;
    }
    detail::PackedStep step;
    if (!detail::Packing::packStep(*action, 0, &step)) {
        return;
    }
    Row& row = rows_[index];
    row.set(kPacked, true);
    row.set(kSequence, form == detail::PackedForm::kSequence);
    row.step = 0;
    clocks_[index].clock = clocks_[index].boundary = 0;
    beginStep(index, step);
}

void ActionManager::beginStep(size_t index, const detail::PackedStep& step) {
    Row& row = rows_[index];
    Clocks& clocks = clocks_[index];
    clocks.elapsed = 0;
    row.duration = step.duration;
    row.kind = step.kind;
    row.ease = step.eased ? static_cast<uint8_t>(step.ease) : kLinear;
    row.to = step.tween.to;
    row.from = step.tween.from;
    clocks.last = step.tween.last;
}

void ActionManager::dropEmptySlots(size_t index) {
    Slots& slots = slots_[index];
    size_t kept = 0;
    for (size_t j = 0; j < slots.count; ++j) {
        Action* action = actionAt(index, j);
        if (!action) {
            continue;
        }
        const uint32_t pass = passAt(index, j);
        if (kept == 0) {
            slots.first = action;
        } else {
            slots.more[kept - 1] = {action, pass};
        }
        ++kept;
    }
    slots.count = static_cast<uint32_t>(kept);
    if (kept == 0) {
        slots.first = nullptr;
    }
    slots.more.resize(kept > 0 ? kept - 1 : 0);
    slots.holes = false;
    rows_[index].set(kMore, kept > 1);
}

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // The engine is going away: the nodes may be gone already, so the actions are let go without
    // a last stop.
    for (size_t i = 0; i < rows_.size(); ++i) {
        for (size_t j = 0; j < slots_[i].count; ++j) {
            if (Action* action = actionAt(i, j)) {
                action->release();
            }
        }
    }
}

ActionManager::Row* ActionManager::find(const Node* target) {
    return target && target->actionRow_ != kNoRow ? &rows_[target->actionRow_] : nullptr;
}

const ActionManager::Row* ActionManager::find(const Node* target) const {
    return target && target->actionRow_ != kNoRow ? &rows_[target->actionRow_] : nullptr;
}

size_t ActionManager::rowFor(Node* target, bool paused) {
    if (target->actionRow_ != kNoRow) {
        return target->actionRow_;
    }
    sweepIfIdle();
    Row row;
    row.position = target->position_.value;
    row.set(kPaused, paused);
    rows_.push_back(row);
    clocks_.emplace_back();
    slots_.emplace_back().target = target;
    target->actionRow_ = static_cast<uint32_t>(rows_.size() - 1);
    return target->actionRow_;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("actions: running %s ignored", action ? "an action on no node" : "a null action");
        return;
    }
    if (Node* const* running = runningOn_.find(action)) {
        log("actions: an action already running on node '%s' was run again (ignored)", nameOf(*running));
        return;
    }
    const size_t row = rowFor(target, paused);
    action->retain();
    push(row, action);
    ++slots_[row].live;
    runningOn_.insert(action, target);
    action->startWithTarget(target);
    // A start may have run other actions, or stopped this one: only a first action still in its
    // slot is packed.
    if (target->actionRow_ == row) {
        pack(row, action);
    }
}

void ActionManager::removeSlot(size_t index, size_t j) {
    Slots& slots = slots_[index];
    Row& row = rows_[index];
    Action* action = actionAt(index, j);
    if (j == 0) {
        slots.first = nullptr;
        row.set(kPacked, false);
    } else {
        slots.more[j - 1].action = nullptr;
    }
    slots.holes = true;
    needsSweep_ = true;
    runningOn_.erase(action);
    if (--slots.live == 0) {
        slots.target->actionRow_ = kNoRow;
        row.set(kGone, true);
    }
    ++walking_;  // stop() and the action's destructor must not see the rows move
    action->stop();
    if (action == stepping_ && !steppingLetGo_) {
        steppingLetGo_ = true;  // stopped by its own step: let go once the step has returned
    } else {
        action->release();
    }
    --walking_;
}

void ActionManager::removeAllFrom(size_t index) {
    // Re-reads the size: a stop() may run new actions on the same node.
    ++walking_;
    for (size_t j = 0; j < slots_[index].count && !rows_[index].has(kGone); ++j) {
        if (actionAt(index, j)) {
            removeSlot(index, j);
        }
    }
    --walking_;
}

void ActionManager::settle(size_t index) {
    if (walking_ > 0 || rows_[index].has(kGone) || !slots_[index].holes) {
        return;
    }
    dropEmptySlots(index);
}

void ActionManager::removeAction(Action* action) {
    // Found by address alone: a caller may still hold an action that ended and was freed, and
    // asking to stop it again must not read it.
    Node* const* running = runningOn_.find(action);
    if (!running) {
        return;
    }
    const size_t index = (*running)->actionRow_;
    for (size_t j = 0; j < slots_[index].count; ++j) {
        if (actionAt(index, j) == action) {
            removeSlot(index, j);
            settle(index);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (target && target->actionRow_ != kNoRow) {
        const size_t index = target->actionRow_;
        removeAllFrom(index);
        settle(index);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == kNoTag) {
        log("actions: stopping actions of node '%s' by the invalid tag %d ignored", nameOf(target), tag);
        return;
    }
    if (!target || target->actionRow_ == kNoRow) {
        return;
    }
    const size_t index = target->actionRow_;
    for (size_t j = 0; j < slots_[index].count; ++j) {
        const Action* action = actionAt(index, j);
        if (action && action->getTag() == tag) {
            removeSlot(index, j);
            settle(index);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == kNoTag || !find(target)) {
        return nullptr;
    }
    const size_t index = target->actionRow_;
    for (size_t j = 0; j < slots_[index].count; ++j) {
        Action* action = actionAt(index, j);
        if (action && action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    return find(target) ? slots_[target->actionRow_].live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Row* row = find(target)) {
        row->set(kPaused, true);
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Row* row = find(target)) {
        row->set(kPaused, false);
    }
}

void ActionManager::removeAllActions() {
    // Re-reads the size: a stop() may run new actions.
    ++walking_;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].has(kGone)) {
            removeAllFrom(i);
        }
    }
    --walking_;
    sweepIfIdle();
}

namespace {

// The time a step of `slice` seconds adds to a clock: none for a negative, NaN or endless one.
double advanceOf(float slice) {
    return slice > 0 && std::isfinite(slice) ? slice : 0.0;
}

void addElapsed(double* elapsed, float slice) {
    if (slice > 0 && std::isfinite(slice)) {
        *elapsed += slice;
    }
}

}  // namespace

// The clocks of a packed action, as its objects keep them: a lone action's clock takes the
// frame's time; a sequence's clock takes it, and hands its current step the time it is owed from
// the moment the step before it ended, so the time a finished step did not need goes on to the
// next one in the same frame (stepOnward). True when the action reached its end.
// `advance` is the frame's time as advanceOf gives it: adding 0 leaves a clock as it was, since
// a clock starts at +0 and only ever grows.
[[gnu::always_inline]] inline bool ActionManager::stepPackedClock(size_t index, double advance) {
    Clocks& clocks = clocks_[index];
    const bool sequence = rows_[index].has(kSequence);
    const double before = clocks.elapsed;  // the step's clock at its previous update
    double slice = 0;
    if (sequence) {
        // What the current step has been handed so far: all of the sequence's time since the
        // step began, as the previous frame left it.
        const double handed = std::max(0.0, clocks.clock - clocks.boundary);
        clocks.clock += advance;
        const double local = std::max(0.0, clocks.clock - clocks.boundary);
        slice = std::max(0.0, local - handed);
        addElapsed(&clocks.elapsed, static_cast<float>(slice));
    } else {
        clocks.elapsed += advance;
    }
    bool stopped = false;
    if (!updateUnlessStopped(index, before, &stopped) || stopped) {
        return false;
    }
    return !sequence || stepOnward(index, slice);
}

// A sequence's step ended within this frame's `slice` of its time: the next steps begin, each
// handed all of the sequence's time since it began. True when the last one ended.
bool ActionManager::stepOnward(size_t index, double slice) {
    for (;;) {
        Clocks& clocks = clocks_[index];
        clocks.boundary = std::clamp(clocks.boundary + std::max(0.0f, rows_[index].duration),
                                     clocks.clock - slice, clocks.clock);
        if (!nextPackedStep(index)) {
            return true;
        }
        Clocks& next = clocks_[index];
        slice = std::max(0.0, next.clock - next.boundary);
        const double before = next.elapsed;
        addElapsed(&next.elapsed, static_cast<float>(slice));
        bool stopped = false;
        if (!updateUnlessStopped(index, before, &stopped) || stopped) {
            return false;
        }
    }
}

// The current step's update (updatePacked), true at its end. A node's own opacity setter may do
// anything, even remove the node or stop actions: a fade keeps its node alive meanwhile, and
// `stopped` tells that the row no longer steps this action.
[[gnu::always_inline]] inline bool ActionManager::updateUnlessStopped(size_t index, double before,
                                                                      bool* stopped) {
    if (rows_[index].kind != detail::TweenKind::kFadeTo) {
        return updatePacked(index, before);
    }
    Node* target = slots_[index].target;
    target->retain();
    const bool ended = updatePacked(index, before);
    target->release();
    *stopped = !rows_[index].has(kPacked) || rows_[index].has(kGone);
    return ended;
}

[[gnu::always_inline]] inline float ActionManager::easedTime(uint8_t ease, float t) {
    if (ease == kLinear) {
        return t;
    }
    // Inside its ends the curve itself; at them the curve gives them back.
    const Ease curve = static_cast<Ease>(ease);
    return t > 0.0f && t < 1.0f ? detail::easeBetween(curve, t) : detail::easeCurve(curve, t);
}

// Sets the node to where the current step's clock puts it; true at the step's end. A scale by
// that finds its node scaled to 0 since its previous update asks for the factor it reached then:
// it is worked out again from the clock of that update, as the same arithmetic gave it.
[[gnu::always_inline]] inline bool ActionManager::updatePacked(size_t index, double before) {
    Row& row = rows_[index];
    const detail::TimePoint at = detail::timePoint(clocks_[index].elapsed, row.duration);
    detail::TweenStepper stepper(row.to, row.from, clocks_[index].last);
    if (row.kind == detail::TweenKind::kMoveBy) {
        // What a crowd's sprites run most, eased on its own path: nothing the other kinds need is
        // kept across the curve.
        stepper.moveBy(*row.position, easedTime(row.ease, at.t));
        return at.end;
    }
    const auto lastFactor = [&row, before] {
        if (before == 0) {
            return Vec2(1, 1);  // no update yet, or one at its very beginning
        }
        const float t = easedTime(row.ease, detail::timePoint(before, row.duration).t);
        return Vec2(detail::lerp(1.0f, row.to.x, t), detail::lerp(1.0f, row.to.y, t));
    };
    stepper.apply(
        row.kind, *row.position, [this, index] { return slots_[index].target; }, easedTime(row.ease, at.t),
        lastFactor);
    return at.end;
}

bool ActionManager::nextPackedStep(size_t index) {
    detail::PackedStep step;
    if (!detail::Packing::packStep(*slots_[index].first, size_t{rows_[index].step} + 1, &step)) {
        return false;
    }
    ++rows_[index].step;
    beginStep(index, step);
    return true;
}

[[gnu::always_inline]] inline void ActionManager::stepPacked(size_t index, double advance) {
    if (stepPackedClock(index, advance)) {
        detail::Packing::endPacked(*slots_[index].first);
        removeSlot(index, 0);
    }
}

// A node with more than its packed action, or with actions that are objects, in the order they
// were run.
void ActionManager::stepObjects(size_t i, float dt) {
    // A step may remove the node from its parent: it stays alive until its steps returned.
    Node* target = slots_[i].target;
    target->retain();
    // The node may leave the stage (pause) or lose its actions in the middle of its steps.
    for (size_t j = 0; j < slots_[i].count && !rows_[i].has(kPaused | kGone); ++j) {
        if (j == 0 && rows_[i].has(kPacked)) {
            stepPacked(i, advanceOf(dt));
            continue;
        }
        Action* action = actionAt(i, j);
        if (!action || passAt(i, j) == pass_) {
            continue;
        }
        // The slot's reference keeps the action alive through its step; a step that stops it
        // has that reference let go only once it has returned.
        stepping_ = action;
        action->step(dt);
        stepping_ = nullptr;
        if (steppingLetGo_) {
            steppingLetGo_ = false;
            action->release();
        } else if (actionAt(i, j) == action && action->isDone()) {
            removeSlot(i, j);
        }
    }
    target->release();
}

void ActionManager::update(float dt) {
    if (updating_) {
        log("actions: a frame of actions was asked for from inside an action step (ignored)");
        return;
    }
    updating_ = true;
    ++walking_;
    if (++pass_ == 0) {
        pass_ = 1;  // 0 marks actions added between passes
    }
    const size_t count = rows_.size();  // nodes that get their first action now wait a frame
    const double advance = advanceOf(dt);
    for (size_t i = 0; i < count; ++i) {
        // One test for what nearly every row of a crowd is: a packed action alone, on the stage.
        const uint8_t flags = rows_[i].flags;
        if ((flags & (kGone | kPaused | kPacked | kMore)) == kPacked) {
            stepPacked(i, advance);
        } else if ((flags & (kGone | kPaused)) == 0) {
            stepObjects(i, dt);
        }
    }
    --walking_;
    updating_ = false;
    sweepIfIdle();
}

void ActionManager::sweepIfIdle() {
    if (walking_ == 0 && needsSweep_) {
        sweep();
    }
}

void ActionManager::sweep() {
    needsSweep_ = false;
    size_t kept = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].has(kGone)) {
            continue;
        }
        if (slots_[i].holes) {
            dropEmptySlots(i);
        }
        if (kept != i) {
            rows_[kept] = rows_[i];
            clocks_[kept] = clocks_[i];
            slots_[kept] = std::move(slots_[i]);
            slots_[kept].target->actionRow_ = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    rows_.resize(kept);
    clocks_.resize(kept);
    slots_.resize(kept);
}

}  // namespace ke
