/*
 * Tests of timers and per-frame updates, driven by a harness whose frames are a sixtieth of a
 * second long. Each test puts nodes into a running scene, schedules callbacks, runs a fixed number
 * of frames and compares the frames or counts recorded. Frame numbers start at 1 with the first
 * frame after the stage is set up, so one second falls on frame 60. The later tests change the
 * schedule from inside callbacks or let nodes go there, which the scheduler has to survive without
 * running what was taken away.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace ke {
namespace {

using testing::Harness;

// A node whose per-frame update runs a test's function and which notes when it goes.
class Ticker : public Node {
  public:
    // Returns an autoreleased node. The flag is borrowed and written by the destructor, so it must
    // live at least as long as the node; null means nobody asks.
    static Ticker* make(std::function<void(Ticker*, float)> onUpdate, bool* gone = nullptr) {
        auto* ticker = new Ticker();
        ticker->onUpdate_ = std::move(onUpdate);
        ticker->gone_ = gone;
        ticker->autorelease();
        return ticker;
    }
    ~Ticker() override {
        if (gone_) {
            *gone_ = true;
        }
    }
    void update(float dt) override {
        if (onUpdate_) {
            onUpdate_(this, dt);
        }
    }
    // Replaces the function for the updates to come. Do not call it from this node's own update:
    // the assignment would destroy the function while it is still running.
    void setOnUpdate(std::function<void(Ticker*, float)> onUpdate) { onUpdate_ = std::move(onUpdate); }

  private:
    std::function<void(Ticker*, float)> onUpdate_;
    bool* gone_ = nullptr;
};

// A running scene and the frame counter the callbacks note their frames with.
struct Stage {
    // Comes before the scene because members are built in order, and the scene's creation and the
    // constructor below rely on the harness being there.
    Harness h;
    Scene* scene = Scene::create();
    // One frame is run here so that the scene has had its entrance and the pool has let go of the
    // factory's reference before a test begins.
    Stage() {
        h.run(scene);
        h.frames(1);
    }
    // Takes off the frame run by the constructor: 0 before the test's first frame and 1 inside it.
    int frame() const { return static_cast<int>(Director::get().getFrameCount()) - 1; }
};

// The repeat count is the number of calls after the first, with -1 for no end. A delay takes the
// place of the first interval: with 1 s of delay and 0.5 s of interval, calls come at frames 60,
// 90, 120. Without a delay the first call waits one interval.
TEST(Scheduler, TimersFireAtTheirFrames) {
    const struct {
        const char* name;
        float interval;
        int repeat;
        float delay;
        int frames;
        std::vector<int> fired;
    } cases[] = {
        {"every second", 1.0f, -1, 0, 300, {60, 120, 180, 240, 300}},
        {"interval 0 is every frame", 0, -1, 0, 3, {1, 2, 3}},
        {"a tenth of a second", 0.1f, -1, 0, 30, {6, 12, 18, 24, 30}},
        {"repeat 2 fires three times", 0.5f, 2, 0, 200, {30, 60, 90}},
        {"every frame, three times", 0, 2, 0, 10, {1, 2, 3}},
        {"delay before the first call", 0.5f, -1, 1.0f, 150, {60, 90, 120, 150}},
        {"once after a delay", 1.0f, 0, 2.0f, 300, {120}},
        {"once, a quarter second on", 0, 0, 0.25f, 60, {15}},
    };
    for (const auto& c : cases) {
        Stage stage;
        Node* node = Node::create();
        stage.scene->addChild(node);
        std::vector<int> fired;
        node->schedule([&](float) { fired.push_back(stage.frame()); }, c.interval, c.repeat, c.delay, "t");
        stage.h.frames(c.frames);
        EXPECT_EQ(fired, c.fired) << c.name;
        // A timer with a finite count must be gone after its last call; every such row runs long
        // enough to reach it.
        EXPECT_EQ(node->isScheduled("t"), c.repeat == -1) << c.name;
    }
}

// 3600 frames are 60 seconds. Rounding errors in 1/60 and 0.1 add up over such a run, and a timer
// that let them would end one call short or over instead of at exactly 600.
TEST(Scheduler, LongRunsKeepExactCountsWithoutDrift) {
    const struct {
        float interval;
        int fired;
    } cases[] = {{1.0f, 60}, {0.1f, 600}, {0.5f, 120}, {5.0f, 12}, {0, 3600}};
    for (const auto& c : cases) {
        Stage stage;
        Node* node = Node::create();
        stage.scene->addChild(node);
        int fired = 0;
        float lastDt = 0;
        node->schedule(
            [&](float dt) {
                ++fired;
                lastDt = dt;
            },
            c.interval, "t");
        stage.h.frames(3600);
        EXPECT_EQ(fired, c.fired) << "interval " << c.interval;
        // A callback receives its interval as the elapsed time, or the frame's length when the
        // interval is 0.
        EXPECT_NEAR(lastDt, c.interval > 0 ? c.interval : 1.0f / 60, 1e-5) << "interval " << c.interval;
    }
}

TEST(Scheduler, OneSecondTimerOfTheSceneTicksWithTheHarnessClock) {
    Stage stage;
    int seconds = 0;
    stage.scene->schedule([&](float) { ++seconds; }, 1.0f, "clock");
    stage.h.seconds(60);
    EXPECT_EQ(seconds, 60);
}

TEST(Scheduler, WhatACallbackSchedulesStartsWithTheNextFrame) {
    // Scheduled from wherever the game does it, a 1 s timer first fires 1 s later, a 0.25 s
    // one-shot 0.25 s later, and an update first runs on the next frame.
    const struct {
        const char* name;
        std::function<void(Node* node, std::function<void()> scheduleAll)> from;
    } cases[] = {
        {"between frames", [](Node*, std::function<void()> scheduleAll) { scheduleAll(); }},
        {"an action step",
         [](Node* node, std::function<void()> scheduleAll) { node->runAction(act::call(scheduleAll)); }},
        {"a timer",
         [](Node* node, std::function<void()> scheduleAll) {
             // With a delay of 0 this fires in the next frame, so everything is scheduled from
             // within a running timer.
             node->scheduleOnce([scheduleAll](float) { scheduleAll(); }, 0, "arm");
         }},
        {"an update",
         [](Node* node, std::function<void()> scheduleAll) {
             // The flag limits this to the first update; otherwise each later frame would schedule
             // everything anew and reset the times. The cast holds because the test passes a
             // Ticker.
             static_cast<Ticker*>(node)->setOnUpdate([scheduleAll, armed = true](Ticker*, float) mutable {
                 if (armed) {
                     armed = false;
                     scheduleAll();
                 }
             });
             node->scheduleUpdate();
         }},
    };
    for (const auto& c : cases) {
        Stage stage;
        Ticker* node = Ticker::make(nullptr);
        stage.scene->addChild(node);
        Ticker* updated = Ticker::make(nullptr);
        stage.scene->addChild(updated);
        double at = -1;
        int atFrame = -1;
        std::vector<double> timer;
        std::vector<double> once;
        std::vector<int> updates;
        const auto now = [] { return Director::get().getTime(); };
        // Notes time and frame at the moment of scheduling, so that the checks are relative to it
        // and the same for every origin.
        c.from(node, [&] {
            at = now();
            atFrame = stage.frame();
            node->schedule([&](float) { timer.push_back(now() - at); }, 1.0f, "timer");
            node->scheduleOnce([&](float) { once.push_back(now() - at); }, 0.25f, "once");
            updated->setOnUpdate([&](Ticker*, float) { updates.push_back(stage.frame() - atFrame); });
            updated->scheduleUpdate();
        });
        // Arming may itself take until frame 1, which puts the calls of the 1 s timer at frames 61
        // and 121. 125 frames cover both and stop well before a third.
        stage.h.frames(125);
        ASSERT_EQ(timer.size(), 2u) << c.name;
        EXPECT_NEAR(timer[0], 1.0, 1e-5) << c.name;
        EXPECT_NEAR(timer[1], 2.0, 1e-5) << c.name;
        ASSERT_EQ(once.size(), 1u) << c.name;
        EXPECT_NEAR(once[0], 0.25, 1e-5) << c.name;
        ASSERT_FALSE(updates.empty()) << c.name;
        EXPECT_EQ(updates[0], 1) << c.name;
    }
}

TEST(Scheduler, CallbacksMayUnscheduleAndRescheduleThemselvesAndOthers) {
    Stage stage;
    Node* node = Node::create();
    stage.scene->addChild(node);
    std::vector<std::string> calls;
    // Callbacks due in the same frame run in the order they were scheduled: a, b, c. So b runs in
    // frame 1, but in frame 2 a has already removed it when its turn comes.
    node->schedule(
        [&](float) {
            calls.push_back("a" + std::to_string(stage.frame()));
            if (stage.frame() == 2) {
                node->unschedule("b");  // b comes later in this frame: it must not run now
            }
            if (stage.frame() == 3) {
                node->unschedule("a");
            }
        },
        0, "a");
    node->schedule([&](float) { calls.push_back("b" + std::to_string(stage.frame())); }, 0, "b");
    node->schedule(
        [&](float) {
            calls.push_back("c" + std::to_string(stage.frame()));
            // Rescheduling its own key from inside replaces it: from now on every frame.
            node->schedule([&](float) { calls.push_back("c'" + std::to_string(stage.frame())); }, 0, 1, 0,
                           "c");
        },
        2.0f / 60, "c");
    stage.h.frames(5);
    // c fires at frame 2 after its two-frame interval and replaces itself with an every-frame
    // timer that repeats once, hence calls in frames 3 and 4 and none in 5.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "a2", "c2", "a3", "c'3", "c'4"}));
    EXPECT_FALSE(node->isScheduled("a"));
    EXPECT_FALSE(node->isScheduled("c"));
}

TEST(Scheduler, UpdatesRunEveryFrameWithTheFrameLengthUntilUnscheduled) {
    Stage stage;
    std::vector<float> dts;
    Ticker* ticker = Ticker::make([&](Ticker* self, float dt) {
        dts.push_back(dt);
        // The third update ends the schedule from inside itself; the three frames left over must
        // add nothing.
        if (dts.size() == 3) {
            self->unscheduleAllCallbacks();
        }
    });
    stage.scene->addChild(ticker);
    ticker->scheduleUpdate();
    ticker->scheduleUpdate();  // twice is once
    stage.h.frames(6);
    EXPECT_EQ(dts, (std::vector<float>(3, 1.0f / 60)));
}

TEST(Scheduler, ANodeRemovedInsideItsOwnCallbackLivesUntilTheCallbackReturns) {
    const struct {
        const char* name;
        bool fromTimer;
        bool cleanup;
    } cases[] = {
        {"update, with cleanup", false, true},
        {"update, without cleanup", false, false},
        {"timer, with cleanup", true, true},
        {"timer, without cleanup", true, false},
    };
    for (const auto& c : cases) {
        bool gone = false;
        // Starts as true so that the test also fails if the callback never runs.
        bool goneInsideCallback = true;
        Stage stage;
        const auto removeSelf = [&](Node* self) {
            // Drops the scene's reference, the last one outside the scheduler. The scheduler has
            // to hold the node for the length of the call, or the lines below would touch freed
            // memory.
            self->removeFromParent(c.cleanup);
            self->setName("still here");  // touches the node after its removal
            goneInsideCallback = gone;
        };
        Ticker* ticker = Ticker::make([&](Ticker* self, float) { removeSelf(self); }, &gone);
        stage.scene->addChild(ticker);
        if (c.fromTimer) {
            ticker->schedule([&, ticker](float) { removeSelf(ticker); }, 0, "t");
        } else {
            ticker->scheduleUpdate();
        }
        AutoreleasePool::get().drain();  // the scene holds the only reference now
        stage.h.frames(3);
        EXPECT_FALSE(goneInsideCallback) << c.name;
        EXPECT_TRUE(gone) << c.name;
        EXPECT_EQ(stage.scene->getChildrenCount(), 0u) << c.name;
    }
}

TEST(Scheduler, ACallbackThatRemovesTheNextNodeStopsItsCallbacks) {
    bool secondGone = false;
    Stage stage;
    int secondUpdates = 0;
    int secondTimers = 0;
    Ticker* second = Ticker::make([&](Ticker*, float) { ++secondUpdates; }, &secondGone);
    Ticker* first = Ticker::make([&](Ticker*, float) {
        // From the second frame on the pointer is dead, so the flag has to be asked before it is
        // used.
        if (!secondGone) {
            second->removeFromParent();  // its last reference: it goes at once
        }
    });
    stage.scene->addChild(first);
    stage.scene->addChild(second);
    first->scheduleUpdate();
    second->scheduleUpdate();
    second->schedule([&](float) { ++secondTimers; }, 0, "t");
    AutoreleasePool::get().drain();
    stage.h.frames(2);
    EXPECT_TRUE(secondGone);
    EXPECT_EQ(secondUpdates, 0);
    EXPECT_EQ(secondTimers, 0);
}

TEST(Scheduler, NothingRunsOffTheStageAndTimeRestsMeanwhile) {
    Stage stage;
    int updates = 0;
    std::vector<int> fired;
    Ticker* ticker = Ticker::make([&](Ticker*, float) { ++updates; });
    // Keeps the ticker alive while it is off the stage, when no parent holds it and the frames
    // drain the pool.
    ticker->retain();
    ticker->scheduleUpdate();  // scheduled before it is on the stage: rests until then
    ticker->schedule([&](float) { fired.push_back(stage.frame()); }, 1.0f, "t");
    stage.h.frames(60);
    EXPECT_EQ(updates, 0);
    EXPECT_TRUE(fired.empty());

    stage.scene->addChild(ticker);
    stage.h.frames(30);
    stage.scene->removeChild(ticker, false);  // off the stage, still scheduled
    stage.h.frames(120);
    EXPECT_EQ(updates, 30);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(ticker->isScheduled("t"));

    stage.scene->addChild(ticker);  // half a second of the interval was left
    stage.h.frames(30);
    // On the stage during frames 61 to 90 and again from 211: 30 frames each time, so the 60 that
    // make up the interval are complete at frame 240.
    EXPECT_EQ(fired, std::vector<int>{240});
    EXPECT_EQ(updates, 60);

    // Removal with cleanup ends them for good.
    stage.scene->removeChild(ticker, true);
    stage.scene->addChild(ticker);
    stage.h.frames(120);
    EXPECT_EQ(updates, 60);
    EXPECT_EQ(fired.size(), 1u);
    ticker->release();
}

// Removal without cleanup leaves the timer scheduled, but destroying the node must remove it, or
// the next frame would call into a node that no longer exists.
TEST(Scheduler, ANodeDroppedWithoutCleanupTakesItsCallbacksWithIt) {
    Stage stage;
    int calls = 0;
    Node* node = Node::create();
    stage.scene->addChild(node);
    node->schedule([&](float) { ++calls; }, 0, "t");
    stage.h.frames(1);
    stage.scene->removeChild(node, false);  // the pool let go already: this was the last reference
    stage.h.frames(3);
    EXPECT_EQ(calls, 1);
}

TEST(Scheduler, DroppingACallbackThatHoldsTheLastReferenceToAScheduledNodeIsSafe) {
    Stage stage;
    bool heldGone = false;
    Ticker* held = Ticker::make(nullptr, &heldGone);
    held->scheduleUpdate();
    held->schedule([](float) {}, 1, "own");
    Node* keeper = Node::create();
    stage.scene->addChild(keeper);
    // The closure owns the last reference to held. When this one-shot ends and its closure is
    // dropped, held is destroyed and takes its own update and timer out of the scheduler in the
    // middle of that removal.
    keeper->schedule([hold = RefPtr<Node>(held)](float) {}, 0, 0, 0, "once");
    AutoreleasePool::get().drain();  // the callback holds the only reference to held
    stage.h.frames(2);
    EXPECT_TRUE(heldGone);
    EXPECT_FALSE(keeper->isScheduled("once"));
}

// A refused call logs one line and leaves nothing behind under its key.
TEST(Scheduler, SchedulesThatCannotRunAreRefusedWithALine) {
    Stage stage;
    Node* node = Node::create();
    stage.scene->addChild(node);
    const struct {
        const char* name;
        std::function<void()> schedule;
    } cases[] = {
        {"no callback", [&] { node->schedule(nullptr, 1, "t"); }},
        {"negative interval", [&] { node->schedule([](float) {}, -1, "t"); }},
        {"negative delay", [&] { node->schedule([](float) {}, 1, 0, -1, "t"); }},
    };
    for (const auto& c : cases) {
        stage.h.log().clear();
        c.schedule();
        EXPECT_EQ(stage.h.log().lines().size(), 1u) << c.name;
        EXPECT_FALSE(node->isScheduled("t")) << c.name;
    }
}

}  // namespace
}  // namespace ke
