// Actions made of actions: sequences, spawns, repeats and eased clocks.
//
// A composite is stepped by the frame clock (step) or, inside an eased clock, set to a point of
// its time (update). Stepped, each step is handed the time it is owed, measured from the moment
// the step before it ended, so the time a finished step did not need goes on to the next step in
// the same frame and a sequence of steps ends within one frame of the sum of their lengths.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/action_timed.h"
#include "engine/core/action_tween.h"
#include "engine/core/actions.h"

namespace ke {
namespace {

using detail::EngineAction;
using detail::PackedForm;
using detail::Packing;

enum class Phase : uint8_t { kIdle, kRunning, kStopped };

double lengthOf(const Action* action) {
    return std::max(0.0f, action->getDuration());
}

// When a step that was handed `slice` seconds of a clock now at `elapsed` is done, it ended
// somewhere in that slice: at `start + length` for a step that keeps to its length.
double endOfStep(double start, double length, double elapsed, double slice) {
    return std::clamp(start + length, elapsed - slice, elapsed);
}

void addElapsed(double* elapsed, float dt) {
    if (dt > 0 && std::isfinite(dt)) {
        *elapsed += dt;
    }
}

// The steps of a composite and whether each has started or ended, in one block of action memory
// right behind the composite itself: a frame reads them for every sprite of a crowd, so they
// take no more room than a pointer and a byte each. A step's length is asked of the step when
// it is needed (when a step ends, and under an eased clock).
class Steps {
  public:
    explicit Steps(const std::vector<RefPtr<Action>>& steps) : size_(static_cast<uint32_t>(steps.size())) {
        items_ = static_cast<Action**>(ActionMemory::allocate(blockBytes()));
        for (uint32_t i = 0; i < size_; ++i) {
            items_[i] = steps[i].get();
            items_[i]->retain();
            phases()[i] = Phase::kIdle;
        }
    }
    ~Steps() {
        for (uint32_t i = 0; i < size_; ++i) {
            items_[i]->release();
        }
        ActionMemory::free(items_, blockBytes());
    }
    Steps(const Steps&) = delete;
    Steps& operator=(const Steps&) = delete;

    size_t size() const { return size_; }
    Action* operator[](size_t i) const { return items_[i]; }
    double length(size_t i) const { return lengthOf(items_[i]); }
    bool isRunning(size_t i) const { return phases()[i] == Phase::kRunning; }
    bool isIdle(size_t i) const { return phases()[i] == Phase::kIdle; }

    void reset() { std::fill(phases(), phases() + size_, Phase::kIdle); }
    void begin(size_t i, Node* target) {
        phases()[i] = Phase::kRunning;
        items_[i]->startWithTarget(target);
    }
    void finish(size_t i) {
        if (phases()[i] == Phase::kRunning) {
            phases()[i] = Phase::kStopped;
            items_[i]->stop();
        }
    }
    void finishAll() {
        for (size_t i = 0; i < size_; ++i) {
            finish(i);
        }
    }
    std::vector<RefPtr<Action>> cloneAll() const {
        std::vector<RefPtr<Action>> copies;
        copies.reserve(size_);
        for (uint32_t i = 0; i < size_; ++i) {
            copies.emplace_back(items_[i]->clone());
        }
        return copies;
    }

  private:
    size_t blockBytes() const { return size_ * (sizeof(Action*) + sizeof(Phase)); }
    Phase* phases() const { return reinterpret_cast<Phase*>(items_ + size_); }

    Action** items_;
    uint32_t size_;
};

class Sequence final : public EngineAction {
  public:
    explicit Sequence(const std::vector<RefPtr<Action>>& steps)
        : steps_(steps), neverEnds_(steps.back()->getDuration() < 0), packable_(arePackable(steps)) {}

    void startWithTarget(Node* target) override {
        EngineAction::startWithTarget(target);
        steps_.reset();
        index_ = 0;
        elapsed_ = boundary_ = stepElapsed_ = 0;
        done_ = false;
        steps_.begin(0, target);
    }

    void stop() override {
        steps_.finishAll();
        EngineAction::stop();
    }

    void step(float dt) override {
        if (done_ || !target_) {
            return;
        }
        addElapsed(&elapsed_, dt);
        const uint16_t run = getRun();
        for (;;) {
            Action* current = steps_[index_];
            const double local = std::max(0.0, elapsed_ - boundary_);
            const double slice = std::max(0.0, local - stepElapsed_);
            stepElapsed_ = std::max(stepElapsed_, local);
            current->step(static_cast<float>(slice));
            if (getRun() != run || !current->isDone()) {
                return;  // still running, or the step stopped or restarted this sequence
            }
            steps_.finish(index_);
            boundary_ = endOfStep(boundary_, steps_.length(index_), elapsed_, slice);
            if (++index_ == steps_.size()) {
                done_ = true;
                return;
            }
            steps_.begin(index_, target_);
            stepElapsed_ = 0;
        }
    }

    // Under an eased clock: brings every step up to the point t of the whole sequence. Steps
    // passed get their end state; going back (an eased clock can) takes later steps back to their
    // start. Steps end with the sequence then.
    void update(float t) override {
        if (neverEnds_ || !target_) {
            return;
        }
        const double time = static_cast<double>(t) * total();
        double start = 0;
        const size_t k = locate(time, &start);
        const uint16_t run = getRun();
        for (; index_ < k; ++index_) {
            if (steps_.isIdle(index_)) {
                steps_.begin(index_, target_);
            }
            if (steps_.isRunning(index_)) {
                steps_[index_]->update(1);
                if (getRun() != run) {
                    return;
                }
            }
        }
        for (; index_ > k; --index_) {
            if (steps_.isRunning(index_)) {
                steps_[index_]->update(0);
                if (getRun() != run) {
                    return;
                }
            }
        }
        if (steps_.isIdle(k)) {
            steps_.begin(k, target_);
        }
        if (!steps_.isRunning(k)) {
            return;
        }
        const double length = steps_.length(k);
        const double local = length > 0 ? (time - start) / length : (time >= start ? 1 : 0);
        steps_[k]->update(static_cast<float>(local));
    }

    bool isDone() const override { return done_; }
    float getDuration() const override { return neverEnds_ ? -1.0f : static_cast<float>(total()); }
    Action* clone() const override { return detail::autoreleased<Sequence>(steps_.cloneAll()); }

  private:
    // The manager's table keeps a sequence of its row's width whose steps are all common timed
    // actions, eased or not.
    static bool arePackable(const std::vector<RefPtr<Action>>& steps) {
        constexpr size_t kMostSteps = 255;
        return steps.size() <= kMostSteps &&
               std::all_of(steps.begin(), steps.end(), [](const RefPtr<Action>& step) {
                   const PackedForm form = Packing::form(*step);
                   return form == PackedForm::kTween || form == PackedForm::kEasedTween;
               });
    }
    PackedForm packedForm() const override { return packable_ ? PackedForm::kSequence : PackedForm::kNone; }
    // The steps end and begin here as they do in step(); only their clocks are kept by the table.
    bool packStep(size_t index, detail::PackedStep* out) override {
        if (index > 0) {
            steps_.finish(index - 1);
            index_ = static_cast<uint32_t>(index);
            if (index >= steps_.size()) {
                return false;
            }
            steps_.begin(index, target_);
        }
        return Packing::packStep(*steps_[index], 0, out);
    }
    void endPacked() override { done_ = true; }

    // The step that holds the point `time`: the first that ends after it, else the last; start
    // is when that step begins. Each step takes its length, added up in order.
    size_t locate(double time, double* start) const {
        double end = 0;
        for (size_t i = 0; i + 1 < steps_.size(); ++i) {
            const double next = end + steps_.length(i);
            if (time < next) {
                *start = end;
                return i;
            }
            end = next;
        }
        *start = end;
        return steps_.size() - 1;
    }
    // How long the steps take one after another, added up in order.
    double total() const {
        double end = 0;
        for (size_t i = 0; i < steps_.size(); ++i) {
            end += steps_.length(i);
        }
        return end;
    }

    // Packed: a frame over a crowd reads this and the current step's entry for every sprite,
    // and writes the two clocks, which sit together.
    uint32_t index_ = 0;  // first: it fills the room the run counter leaves
    double elapsed_ = 0;
    double stepElapsed_ = 0;             // how much time the current step has been handed
    double boundary_ = 0;                // when the current step began
    [[no_unique_address]] Steps steps_;  // lets the flags after it use its last bytes
    bool neverEnds_ = false;
    bool done_ = false;
    bool packable_ = false;
};

class Spawn final : public EngineAction {
  public:
    explicit Spawn(const std::vector<RefPtr<Action>>& steps) : steps_(steps) {
        for (size_t i = 0; i < steps_.size(); ++i) {
            const float length = steps_[i]->getDuration();
            duration_ = (length < 0 || duration_ < 0) ? -1.0f : std::max(duration_, length);
        }
    }

    void startWithTarget(Node* target) override {
        EngineAction::startWithTarget(target);
        steps_.reset();
        done_ = false;
        for (size_t i = 0; i < steps_.size(); ++i) {
            steps_.begin(i, target);
        }
    }

    void stop() override {
        steps_.finishAll();
        EngineAction::stop();
    }

    void step(float dt) override {
        if (done_ || !target_) {
            return;
        }
        const uint16_t run = getRun();
        bool finished = true;
        for (size_t i = 0; i < steps_.size(); ++i) {
            if (!steps_.isRunning(i)) {
                continue;
            }
            steps_[i]->step(dt);
            if (getRun() != run) {
                return;
            }
            if (steps_[i]->isDone()) {
                steps_.finish(i);
            } else {
                finished = false;
            }
        }
        done_ = finished;
    }

    // Under an eased clock the longest steps follow it as it is; shorter ones run on the same
    // seconds and hold their end once they reach it.
    void update(float t) override {
        if (duration_ < 0 || !target_) {
            return;
        }
        const double time = static_cast<double>(t) * duration_;
        const uint16_t run = getRun();
        for (size_t i = 0; i < steps_.size(); ++i) {
            if (!steps_.isRunning(i)) {
                continue;
            }
            const float length = steps_[i]->getDuration();
            double local = t;
            if (length < duration_) {
                local = length > 0 ? std::min(1.0, time / length) : (time >= 0 ? 1 : 0);
            }
            steps_[i]->update(static_cast<float>(local));
            if (getRun() != run) {
                return;
            }
        }
    }

    bool isDone() const override { return done_; }
    float getDuration() const override { return duration_; }
    Action* clone() const override { return detail::autoreleased<Spawn>(steps_.cloneAll()); }

  private:
    float duration_ = 0;                 // first: it fills the room the run counter leaves
    [[no_unique_address]] Steps steps_;  // lets the flags after it use its last bytes
    bool done_ = false;
};

// Runs its action `times` times (for ever when times is negative), restarting it in place.
class Repeat final : public EngineAction {
  public:
    Repeat(Action* inner, int times) : times_(times), inner_(inner), innerLength_(lengthOf(inner)) {}

    void startWithTarget(Node* target) override {
        EngineAction::startWithTarget(target);
        pass_ = 0;
        elapsed_ = boundary_ = innerElapsed_ = 0;
        done_ = false;
        running_ = false;
        if (times_ != 0) {
            begin();
        }
    }

    void stop() override {
        end();
        EngineAction::stop();
    }

    void step(float dt) override {
        if (done_ || !target_) {
            return;
        }
        if (times_ == 0) {
            done_ = true;
            return;
        }
        addElapsed(&elapsed_, dt);
        const uint16_t run = getRun();
        const double length = innerLength_;
        for (;;) {
            const double local = std::max(0.0, elapsed_ - boundary_);
            const double slice = std::max(0.0, local - innerElapsed_);
            innerElapsed_ = std::max(innerElapsed_, local);
            inner_->step(static_cast<float>(slice));
            if (getRun() != run || !inner_->isDone()) {
                return;
            }
            end();
            ++pass_;
            boundary_ = endOfStep(boundary_, length, elapsed_, slice);
            if (times_ > 0 && pass_ >= times_) {
                done_ = true;
                return;
            }
            begin();
            // A pass that takes no time would spin for ever within one frame: a never-ending
            // repeat of one runs a pass per frame instead.
            if (times_ < 0 && (length <= 0 || elapsed_ <= boundary_)) {
                return;
            }
        }
    }

    // Under an eased clock: pass p of n covers t from p / n to (p + 1) / n.
    void update(float t) override {
        if (times_ <= 0 || !target_) {
            return;
        }
        const double time = static_cast<double>(t) * times_;
        const int pass = std::clamp(static_cast<int>(std::floor(time)), 0, times_ - 1);
        const uint16_t run = getRun();
        if (!running_) {
            begin();
        }
        while (pass_ < pass) {
            inner_->update(1);
            if (getRun() != run) {
                return;
            }
            end();
            begin();
            ++pass_;
        }
        inner_->update(static_cast<float>(time - pass_));
    }

    bool isDone() const override { return done_; }
    float getDuration() const override {
        return times_ < 0 ? -1.0f : static_cast<float>(innerLength_ * times_);
    }
    Action* clone() const override { return detail::autoreleased<Repeat>(inner_->clone(), times_); }

  private:
    void begin() {
        running_ = true;
        innerElapsed_ = 0;
        inner_->startWithTarget(target_);
    }
    void end() {
        if (running_) {
            running_ = false;
            inner_->stop();
        }
    }

    int times_;  // first: it fills the room the run counter leaves
    RefPtr<Action> inner_;
    double innerLength_;
    int pass_ = 0;
    bool running_ = false;
    bool done_ = false;
    double elapsed_ = 0;
    double boundary_ = 0;  // when the current pass began
    double innerElapsed_ = 0;
};

// The inner action on an eased clock: it is set to ease(t) where it would have been at t.
class Eased final : public detail::TimedAction {
  public:
    Eased(Ease ease, Action* inner) : TimedAction(inner->getDuration()), ease_(ease), inner_(inner) {}

    void startWithTarget(Node* target) override {
        TimedAction::startWithTarget(target);
        inner_->startWithTarget(target);
    }
    void stop() override {
        inner_->stop();
        TimedAction::stop();
    }
    void update(float t) override {
        if (target_) {
            inner_->update(easeValue(ease_, t));
        }
    }
    Action* clone() const override { return detail::autoreleased<Eased>(ease_, inner_->clone()); }

  private:
    PackedForm packedForm() const override {
        return Packing::form(*inner_) == PackedForm::kTween ? PackedForm::kEasedTween : PackedForm::kNone;
    }
    bool packStep(size_t index, detail::PackedStep* out) override {
        if (index != 0 || !Packing::packStep(*inner_, 0, out)) {
            return false;
        }
        out->duration = getDuration();
        out->eased = true;
        out->ease = ease_;
        return true;
    }

    Ease ease_;
    RefPtr<Action> inner_;
};

// Checks a list of steps; a step given twice runs as its own copy, since one action can only be
// at one point of its time.
bool collectSteps(const char* what, const std::vector<Action*>& given, std::vector<RefPtr<Action>>* steps) {
    if (given.empty()) {
        log("actions: %s of no steps refused", what);
        return false;
    }
    for (size_t i = 0; i < given.size(); ++i) {
        Action* step = given[i];
        if (!step) {
            log("actions: %s with a null step (step %zu of %zu) refused", what, i + 1, given.size());
            return false;
        }
        if (std::find(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(i), step) !=
            given.begin() + static_cast<std::ptrdiff_t>(i)) {
            step = step->clone();
            if (!step) {
                log("actions: %s with step %zu given twice, which cannot be copied, refused", what, i + 1);
                return false;
            }
        }
        steps->emplace_back(step);
    }
    return true;
}

}  // namespace

namespace act {

Action* sequence(std::initializer_list<Action*> steps) {
    return sequence(std::vector<Action*>(steps));
}

Action* sequence(const std::vector<Action*>& steps) {
    std::vector<RefPtr<Action>> checked;
    if (!collectSteps("sequence", steps, &checked)) {
        return nullptr;
    }
    for (size_t i = 0; i + 1 < checked.size(); ++i) {
        if (checked[i]->getDuration() < 0) {
            log("actions: sequence with a never-ending step before its last (step %zu of %zu) refused", i + 1,
                checked.size());
            return nullptr;
        }
    }
    return detail::autoreleased<Sequence>(checked);
}

Action* spawn(std::initializer_list<Action*> steps) {
    return spawn(std::vector<Action*>(steps));
}

Action* spawn(const std::vector<Action*>& steps) {
    std::vector<RefPtr<Action>> checked;
    if (!collectSteps("spawn", steps, &checked)) {
        return nullptr;
    }
    return detail::autoreleased<Spawn>(checked);
}

Action* repeat(Action* action, int times) {
    if (!action) {
        log("actions: repeat of a null action refused");
        return nullptr;
    }
    if (action->getDuration() < 0) {
        log("actions: repeat %d times of a never-ending action refused", times);
        return nullptr;
    }
    if (times < 0) {
        log("actions: repeat %d times runs the action no time", times);
        times = 0;
    }
    return detail::autoreleased<Repeat>(action, times);
}

Action* repeatForever(Action* action) {
    if (!action) {
        log("actions: repeatForever of a null action refused");
        return nullptr;
    }
    return detail::autoreleased<Repeat>(action, -1);
}

Action* ease(Ease ease, Action* inner) {
    if (!inner) {
        log("actions: ease of a null action refused");
        return nullptr;
    }
    if (inner->getDuration() < 0) {
        log("actions: ease of a never-ending action refused");
        return nullptr;
    }
    return detail::autoreleased<Eased>(ease, inner);
}

}  // namespace act
}  // namespace ke
