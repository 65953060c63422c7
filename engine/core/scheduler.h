#pragma once
// Per-frame updates and interval timers of nodes. Timers keep exact time: a 1.0 s timer fires
// 60 times in 60 s of 1/60 s frames. Nothing runs for a node that is off the stage.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace ke {

class Node;

class Scheduler {
  public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    void scheduleUpdate(Node* node);
    void unscheduleUpdate(Node* node);
    // repeat == -1: for ever; otherwise fires repeat + 1 times. The first call comes delay (when
    // > 0) or interval seconds from now.
    void schedule(Node* node, std::function<void(float)> callback, float interval, int repeat, float delay,
                  const std::string& key);
    void unschedule(Node* node, const std::string& key);
    bool isScheduled(const Node* node, const std::string& key) const;
    void unscheduleAll(Node* node);
    void unscheduleEverything();

    // The frame's clock is about to move on (called by the director before the frame's actions).
    // What is scheduled from then on, from an action step, an update or a timer, gets none of this
    // frame's time: it starts with the next frame, so a timer's first call still comes one whole
    // interval after it was scheduled.
    void beginFrame() { ++frame_; }
    // Advances every update and timer scheduled before this frame by dt seconds (called by the
    // director after the frame's actions).
    void tick(float dt);

  private:
    struct Timer;
    struct UpdateEntry;

    Timer* find(const Node* node, const std::string& key) const;
    void kill(Timer& timer);
    void advance(Timer& timer, float dt);
    void compactIfWasteful();
    void compactIfIdle();

    std::vector<UpdateEntry> updates_;
    std::unordered_map<const Node*, size_t> updateIndex_;
    std::vector<std::unique_ptr<Timer>> timers_;
    size_t deadUpdates_ = 0;
    size_t deadTimers_ = 0;
    int ticking_ = 0;
    uint64_t frame_ = 0;  // frames begun
};

}  // namespace ke
