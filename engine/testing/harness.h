#pragma once
// The test harness every test and the headless runner share: a fresh engine, a virtual clock
// stepped one frame at a time, touches at points or on nodes, and the captured log. It drives the
// game through the same AppDriver a front end uses, as fast as it is asked to.
#include <string>

#include "engine/base/geometry.h"
#include "engine/base/log.h"
#include "engine/core/app_driver.h"

namespace ke {
class Node;
class Scene;
}  // namespace ke

namespace ke::testing {

class Harness {
  public:
    // Resets the director (frame 1024x768, design 1024x768, 1/60 s frames, start time 0) and
    // starts capturing the log.
    Harness();
    // Resets the director again and drains the autorelease pool: nothing leaks between tests.
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // First scene or replacement. A first scene gets its entrance with the next frame, a
    // replacement at once.
    void run(Scene* scene);
    void frames(long long count);
    // Steps whole frames until at least seconds of virtual time have passed (with the animation
    // stopped, as many frames as that time would take).
    void seconds(double seconds);
    // The frames seconds takes at interval seconds a frame: long runs (years of virtual time)
    // count in 64 bits.
    static long long framesFor(double seconds, double interval);
    double time() const;

    // Touch id 0 at a design point (y up).
    void press(const Vec2& at);
    void move(const Vec2& to);
    void release(const Vec2& at);
    void cancel(const Vec2& at);
    // Press, one frame, release.
    void tap(const Vec2& at);

    // The first visible, on-stage node that selector names: steps separated by '/', each a node
    // name or "#TAG", searched depth-first from the running scene. Null when none. Needs no
    // harness of its own (the browser page's tests ask it where to touch a game played for real).
    static Node* find(const std::string& selector);
    // The centre of a node's bounding box in world space.
    static Vec2 centreOf(const Node* node);
    // Taps, presses, moves the touch to or releases it at the centre of the node selector names;
    // false (a log line, and no touch) when there is none.
    bool tapNode(const std::string& selector);
    bool pressNode(const std::string& selector);
    bool moveToNode(const std::string& selector);
    bool releaseNode(const std::string& selector);

    LogCapture& log() { return log_; }

  private:
    bool atNode(const std::string& selector, const char* what, void (Harness::*touch)(const Vec2&));

    LogCapture log_;
    AppDriver driver_;  // touches and frames go in as a front end hands them over
};

}  // namespace ke::testing
