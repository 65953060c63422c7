#include "engine/core/scheduler.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/core/node.h"

namespace ke {
namespace {

// Frame lengths and intervals come in as floats (1/60 is not exact in binary); a timer that is
// short of its due time by less than this has reached it, so a 1.0 s timer never slips a frame.
constexpr double kTimeTolerance = 1e-6;

}  // namespace

struct Scheduler::Timer {
    Node* node = nullptr;
    std::string key;
    std::function<void(float)> callback;
    double interval = 0;
    double firstDue = 0;  // delay when given, else the interval
    int repeat = -1;      // -1: for ever
    int fired = 0;
    double elapsed = 0;  // since the last call (or since scheduling)
    uint64_t since = 0;  // the frame it was scheduled in: it takes part from the one after
    bool live = true;

    double due() const { return fired == 0 ? firstDue : interval; }
    bool finished() const { return repeat >= 0 && fired > repeat; }
};

struct Scheduler::UpdateEntry {
    Node* node = nullptr;
    uint64_t since = 0;  // as Timer::since
    bool live = true;
};

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(Node* node) {
    if (!node) {
        log("scheduler: scheduleUpdate of a null node ignored");
        return;
    }
    if (updateIndex_.contains(node)) {
        return;
    }
    updateIndex_.emplace(node, updates_.size());
    updates_.push_back({node, frame_, true});
}

void Scheduler::unscheduleUpdate(Node* node) {
    const auto it = updateIndex_.find(node);
    if (it == updateIndex_.end()) {
        return;
    }
    updates_[it->second].live = false;
    updateIndex_.erase(it);
    ++deadUpdates_;
    compactIfWasteful();
}

void Scheduler::schedule(Node* node, std::function<void(float)> callback, float interval, int repeat,
                         float delay, const std::string& key) {
    if (!node || !callback) {
        log("scheduler: schedule of '%s' without a %s ignored", key.c_str(), node ? "callback" : "node");
        return;
    }
    if (!(interval >= 0) || !(delay >= 0) || repeat < -1) {
        log("scheduler: schedule of '%s' with interval %g, repeat %d, delay %g ignored", key.c_str(),
            interval, repeat, delay);
        return;
    }
    // The old callback is destroyed only once the new one is in: it may hold the node.
    if (Timer* old = find(node, key)) {
        kill(*old);
    }
    auto timer = std::make_unique<Timer>();
    timer->node = node;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = interval;
    timer->firstDue = delay > 0 ? delay : interval;
    timer->repeat = repeat;
    timer->since = frame_;
    timers_.push_back(std::move(timer));
    compactIfWasteful();
}

void Scheduler::unschedule(Node* node, const std::string& key) {
    if (Timer* timer = find(node, key)) {
        kill(*timer);
        compactIfWasteful();
    }
}

bool Scheduler::isScheduled(const Node* node, const std::string& key) const {
    return find(node, key) != nullptr;
}

void Scheduler::unscheduleAll(Node* node) {
    unscheduleUpdate(node);
    for (const auto& timer : timers_) {
        if (timer->live && timer->node == node) {
            kill(*timer);
        }
    }
    compactIfWasteful();
}

void Scheduler::unscheduleEverything() {
    for (UpdateEntry& entry : updates_) {
        if (entry.live) {
            entry.live = false;
            ++deadUpdates_;
        }
    }
    updateIndex_.clear();
    for (const auto& timer : timers_) {
        if (timer->live) {
            kill(*timer);
        }
    }
    compactIfWasteful();
}

void Scheduler::tick(float dt) {
    ++ticking_;
    // Entries added by a callback start with the next frame.
    const size_t updateCount = updates_.size();
    for (size_t i = 0; i < updateCount; ++i) {
        UpdateEntry& entry = updates_[i];
        if (entry.live && entry.since < frame_ && entry.node->isRunning()) {
            Node* node = entry.node;
            const RefPtr<Node> hold(node);  // the callback may remove its node from the tree
            node->update(dt);
        }
    }
    const size_t timerCount = timers_.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer* timer = timers_[i].get();
        if (timer->live && timer->since < frame_ && timer->node->isRunning()) {
            advance(*timer, dt);
        }
    }
    --ticking_;
    compactIfIdle();
}

Scheduler::Timer* Scheduler::find(const Node* node, const std::string& key) const {
    for (const auto& timer : timers_) {
        if (timer->live && timer->node == node && timer->key == key) {
            return timer.get();
        }
    }
    return nullptr;
}

void Scheduler::kill(Timer& timer) {
    timer.live = false;
    ++deadTimers_;
}

// Fires the timer once for every due time this frame reaches (an interval of 0 fires once per
// frame). The timer lives in its own allocation, so rescheduling it from its callback is safe.
void Scheduler::advance(Timer& timer, float dt) {
    timer.elapsed += dt;
    Node* node = timer.node;
    const RefPtr<Node> hold(node);  // the callback may remove its node from the tree
    while (timer.live && node->isRunning() && timer.elapsed + kTimeTolerance >= timer.due()) {
        const double due = timer.due();
        const double passed = due > 0 ? due : timer.elapsed;
        timer.elapsed = due > 0 ? std::max(0.0, timer.elapsed - due) : 0.0;
        ++timer.fired;
        if (timer.finished()) {
            // Marked before the call so the callback sees itself unscheduled and may schedule
            // the same key again.
            kill(timer);
        }
        timer.callback(static_cast<float>(passed));
        if (due <= 0) {
            break;
        }
    }
}

// Dropping dead entries costs a pass over the lists: do it once they are half dead, so that
// a screen of nodes going away one by one stays linear.
void Scheduler::compactIfWasteful() {
    if (deadUpdates_ * 2 > updates_.size() || deadTimers_ * 2 > timers_.size()) {
        compactIfIdle();
    }
}

// Dead entries are dropped only between ticks, never under a running callback. A dropped
// callback may hold the last reference to a node whose end unschedules more: the lists are
// whole again before any callback is destroyed.
void Scheduler::compactIfIdle() {
    if (ticking_ > 0) {
        return;
    }
    if (deadUpdates_ > 0) {
        std::erase_if(updates_, [](const UpdateEntry& e) { return !e.live; });
        for (size_t i = 0; i < updates_.size(); ++i) {
            updateIndex_[updates_[i].node] = i;
        }
        deadUpdates_ = 0;
    }
    if (deadTimers_ > 0) {
        std::vector<std::unique_ptr<Timer>> kept;
        std::vector<std::unique_ptr<Timer>> dropped;
        for (std::unique_ptr<Timer>& timer : timers_) {
            (timer->live ? kept : dropped).push_back(std::move(timer));
        }
        timers_.swap(kept);
        deadTimers_ = 0;
        ++ticking_;
        dropped.clear();
        --ticking_;
    }
}

}  // namespace ke
