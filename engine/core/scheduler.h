#pragma once
// Per-frame updates and interval timers of nodes. Timers keep exact time: a 1.0 s timer fires
// 60 times in 60 s of 1/60 s frames. Nothing runs for a node that is off the stage.
#include <functional>
#include <memory>
#include <string>

namespace ke {

class Node;

class Scheduler {
  public:
    virtual ~Scheduler() = default;

    virtual void scheduleUpdate(Node* node) = 0;
    virtual void unscheduleUpdate(Node* node) = 0;
    // repeat == -1: for ever; otherwise fires repeat + 1 times. The first call comes delay (when
    // > 0) or interval seconds from now.
    virtual void schedule(Node* node, std::function<void(float)> callback, float interval, int repeat,
                          float delay, const std::string& key) = 0;
    virtual void unschedule(Node* node, const std::string& key) = 0;
    virtual bool isScheduled(const Node* node, const std::string& key) const = 0;
    virtual void unscheduleAll(Node* node) = 0;
    virtual void unscheduleEverything() = 0;

    // The frame's clock is about to move on (called by the director before the frame's actions).
    // What is scheduled from then on, from an action step, an update or a timer, gets none of this
    // frame's time: it starts with the next frame, so a timer's first call still comes one whole
    // interval after it was scheduled.
    virtual void beginFrame() = 0;
    // Advances every update and timer scheduled before this frame by dt seconds (called by the
    // director after the frame's actions).
    virtual void tick(float dt) = 0;
};

std::unique_ptr<Scheduler> makeScheduler();

}  // namespace ke
