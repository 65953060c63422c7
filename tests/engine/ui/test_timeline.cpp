// Timelines on the virtual clock: values at sample frames, the last-frame callback and what the
// callback may do to the timeline, its node and the scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/timeline.h"

namespace ke {
namespace {

const std::string kFixtures = std::string(KE_SOURCE_DIR) + "/tests/engine/ui/fixtures/";

// Puts a fresh scene on the stage for each test; time moves only when a test calls
// harness_.frames. The scene_ pointer does not own the scene, so a test that runs another scene
// has to set it again before calling stageTimeline, which adds to whatever it points at.
class TimelineTest : public ::testing::Test {
  public:
    void SetUp() override {
        scene_ = Scene::create();
        harness_.run(scene_);
    }

    // A root holding one node "mover", on the stage, running a timeline with one animation "go"
    // (frames 0 to 30) that moves "mover" along x by one point per frame.
    Timeline* stageTimeline() {
        Node* root = Node::create();
        root->setName("root");
        Node* mover = Node::create();
        mover->setName("mover");
        root->addChild(mover);
        scene_->addChild(root);
        Timeline* timeline = Timeline::create();
        // The two animations share one axis and meet at frame 30, where "go" ends and "back"
        // starts.
        timeline->addAnimation("go", 0, 30);
        timeline->addAnimation("back", 30, 40);
        timeline->addPositionKey("mover", 0, {0, 0});
        // With x going from 0 to 40 over 40 frames, the position of "mover" reads off the current
        // frame directly in both animations.
        timeline->addPositionKey("mover", 40, {40, 0});
        // This attaches the timeline to the node but does not start it; a test has to call play
        // before anything moves.
        root->runAction(timeline);
        // A plain pointer, good for as long as the node keeps the timeline. A test that removes
        // the node and goes on using the timeline has to hold a RefPtr.
        return timeline;
    }
    // Looked up by path on every call, so it finds the node now on the stage and not one from an
    // earlier root.
    Node* mover() const { return harness_.find("root/mover"); }

    testing::Harness harness_;
    Scene* scene_ = nullptr;
};

TEST_F(TimelineTest, FixtureTracksGiveTheirValuesAtSampleFrames) {
    // The frames are made by hand under the names the samples look up, so no sheet has to be
    // loaded.
    SpriteFrameCache::get().addSpriteFrame(SpriteFrame::create("fx.png", {0, 0, 8, 8}), "fx/walk_1.png");
    SpriteFrameCache::get().addSpriteFrame(SpriteFrame::create("fx.png", {8, 0, 16, 8}), "fx/walk_2.png");
    Node* root = SceneFile::createNode(kFixtures + "timeline.csb");
    // Nodes and timeline are built from the same file by separate calls and know nothing of each
    // other until runAction below joins them.
    Timeline* timeline = SceneFile::createTimeline(kFixtures + "timeline.csb");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(timeline, nullptr);
    scene_->addChild(root);
    root->runAction(timeline);
    auto* hero = root->getChildByName<Sprite>("hero");
    Node* badge = root->getChildByName("badge");
    ASSERT_NE(hero, nullptr);

    // Not playing yet: the file's own values stand.
    harness_.frames(3);
    EXPECT_EQ(hero->getPosition(), Vec2(10, 20));
    EXPECT_TRUE(badge->isVisible());

    // One row is the state expected once the given number of frames has passed since play.
    struct Sample {
        int frame;
        Vec2 position;
        float scaleX, scaleY, rotation;
        int opacity;
        const char* picture;
        bool badgeVisible;
    };
    // Position, rotation and opacity change evenly: frame 15 gives x 2 * 15 = 30, rotation 1.5 *
    // 15 = 22.5 and opacity 4 * 15 = 60. Scale reaches its last key at 30 and stays there. Picture
    // and visibility jump instead, so rows stand on both sides of their keys: 39 and 40, 44 and
    // 45.
    const Sample enter[] = {
        {1, {2, -1}, 1 + 1 / 30.0f, 1 + 2 / 30.0f, 1.5f, 4, "fx/walk_1.png", false},
        {15, {30, -15}, 1.5f, 2, 22.5f, 60, "fx/walk_1.png", false},
        {30, {60, -30}, 2, 3, 45, 120, "fx/walk_1.png", false},
        {39, {78, -39}, 2, 3, 58.5f, 156, "fx/walk_1.png", false},
        {40, {80, -40}, 2, 3, 60, 160, "fx/walk_2.png", false},
        {44, {88, -44}, 2, 3, 66, 176, "fx/walk_2.png", false},
        {45, {90, -45}, 2, 3, 67.5f, 180, "fx/walk_2.png", true},
        {60, {120, -60}, 2, 3, 90, 240, "fx/walk_2.png", true},
        {75, {120, -60}, 2, 3, 90, 240, "fx/walk_2.png", true},  // a single play holds its end
    };
    timeline->play("enter", false);
    int shown = 0;
    for (const Sample& s : enter) {
        // Rows count from the start of the play, so the clock moves by the difference: from 30 to
        // 39 it is 9 frames.
        harness_.frames(s.frame - shown);
        shown = s.frame;
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        EXPECT_NEAR(hero->getPositionX(), s.position.x, 1e-3);
        EXPECT_NEAR(hero->getPositionY(), s.position.y, 1e-3);
        EXPECT_NEAR(hero->getScaleX(), s.scaleX, 1e-4);
        EXPECT_NEAR(hero->getScaleY(), s.scaleY, 1e-4);
        EXPECT_NEAR(hero->getRotation(), s.rotation, 1e-3);
        EXPECT_EQ(hero->getOpacity(), s.opacity);
        // Compared by pointer, so the sprite must show the cached frame itself.
        EXPECT_EQ(hero->getSpriteFrame(), SpriteFrameCache::get().getSpriteFrameByName(s.picture));
        EXPECT_EQ(badge->isVisible(), s.badgeVisible);
        // The root's own track holds its first key before it starts.
        EXPECT_EQ(root->getPosition(), Vec2(5, 5));
    }
    EXPECT_FALSE(timeline->isPlaying());

    // A second animation on the same axis, starting at its own start frame.
    timeline->play("drift", false);
    harness_.frames(14);
    // "drift" starts at frame 60 with x at 5 and moves one point a frame, so 14 frames on it is at
    // 19.
    EXPECT_NEAR(root->getPositionX(), 19, 1e-3);
    EXPECT_TRUE(badge->isVisible());
    harness_.frames(1);  // frame 75: the badge's key there hides it
    EXPECT_FALSE(badge->isVisible());
    EXPECT_NEAR(root->getPositionX(), 20, 1e-3);
    EXPECT_NEAR(timeline->getCurrentFrame(), 75, 1e-3);
    // "enter" spans 60 frames and lasts one second, so a timeline frame is a sixtieth of a second.
    EXPECT_FLOAT_EQ(timeline->getAnimationDuration("enter"), 1.0f);
    EXPECT_FLOAT_EQ(timeline->getAnimationDuration("drift"), 0.5f);
}

// Stops one frame short of the end, steps onto it, then runs far past it: the callback belongs to
// the step that reaches frame 30, and that same step ends the playing.
TEST_F(TimelineTest, LastFrameCallbackComesOnceOnTheFrameThatReachesTheEnd) {
    Timeline* timeline = stageTimeline();
    int calls = 0;
    timeline->setLastFrameCallback([&] { ++calls; });
    timeline->play("go", false);
    harness_.frames(29);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(timeline->isPlaying());
    harness_.frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_NEAR(mover()->getPositionX(), 30, 1e-3);
    harness_.frames(120);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(mover()->getPositionX(), 30, 1e-3);
    // The timeline stays on its node, ready for the next play.
    EXPECT_EQ(timeline->getTarget(), harness_.find("root"));
    timeline->play("go", false);
    harness_.frames(30);
    // The callback survives the end of a play and serves the next one without being set again.
    EXPECT_EQ(calls, 2);
}

TEST_F(TimelineTest, LoopedAnimationCallsBackOncePerPass) {
    Timeline* timeline = stageTimeline();
    int calls = 0;
    timeline->setLastFrameCallback([&] { ++calls; });
    timeline->play("back", true);  // 10 frames a pass
    harness_.frames(9);
    EXPECT_EQ(calls, 0);
    harness_.frames(1);
    EXPECT_EQ(calls, 1);
    // This makes 35 frames in all. Passes end at 10, 20 and 30, which gives three calls, and the
    // fourth pass is 5 frames in, at 30 + 5 = 35.
    harness_.frames(25);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(timeline->isPlaying());
    EXPECT_NEAR(timeline->getCurrentFrame(), 35, 1e-3);
    EXPECT_NEAR(mover()->getPositionX(), 35, 1e-3);
}

TEST_F(TimelineTest, PlayRestartsFromTheStartFrame) {
    Timeline* timeline = stageTimeline();
    int calls = 0;
    timeline->setLastFrameCallback([&] { ++calls; });
    timeline->play("go", false);
    harness_.frames(20);
    // Playing again before the end drops the first pass without a callback. The count starts over,
    // so the end comes 30 frames from here and not 10.
    timeline->play("go", false);
    harness_.frames(1);
    EXPECT_NEAR(mover()->getPositionX(), 1, 1e-3);
    harness_.frames(28);
    EXPECT_EQ(calls, 0);
    harness_.frames(1);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimelineTest, CallbacksCanBeReplacedAndCleared) {
    struct Case {
        const char* name;
        std::function<void(Timeline*, std::string&)> arrange;  // after play, before the end
        const char* expected;                                  // which callbacks ran, in order
    };
    // "cleared" and "emptied" are two ways to the same result: a null callback has to act like
    // none, not be called.
    const Case cases[] = {
        {"replaced", [](Timeline* t, std::string& log) { t->setLastFrameCallback([&log] { log += "B"; }); },
         "B"},
        {"cleared", [](Timeline* t, std::string&) { t->clearLastFrameCallback(); }, ""},
        {"emptied", [](Timeline* t, std::string&) { t->setLastFrameCallback(nullptr); }, ""},
        {"untouched", [](Timeline*, std::string&) {}, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline* timeline = stageTimeline();
        // The callbacks hold a reference to this string, so it has to live until the timeline has
        // stopped calling them.
        std::string calls;
        timeline->setLastFrameCallback([&calls] { calls += "A"; });
        timeline->play("go", false);
        harness_.frames(10);
        c.arrange(timeline, calls);
        // With the 10 frames before it this makes 50, well past the end at 30, so a callback still
        // set has had its turn.
        harness_.frames(40);
        EXPECT_EQ(calls, c.expected);
        // Takes this case's root off the stage, so that the name "root" finds the next case's node
        // and not this one.
        harness_.find("root")->removeFromParent();
    }
}

// Each action runs from inside the timeline's own callback, where it may replace that callback,
// change the play state or let go of the timeline itself. The frames that follow show that
// stepping carries on correctly afterwards.
TEST_F(TimelineTest, CallbackMayChangeCourseSafely) {
    enum class After { kPlaying, kStopped, kGone };  // the timeline once the frames have run
    struct Case {
        const char* name;
        // What the callback does on its first call; calls counts every call.
        std::function<void(TimelineTest&, Timeline*)> onEnd;
        int expectedCalls;  // after 100 frames of a looped 10-frame pass
        After after;
    };
    // "replaces itself" goes on looping, but the new callback does not count, so the total stays
    // 1. "plays a single pass" turns the loop into one more pass of 10 frames, whose end makes the
    // second call and stops the timeline.
    const Case cases[] = {
        {"replaces itself", [](TimelineTest&, Timeline* t) { t->setLastFrameCallback([] {}); }, 1,
         After::kPlaying},
        {"stops", [](TimelineTest&, Timeline* t) { t->stop(); }, 1, After::kStopped},
        {"plays a single pass", [](TimelineTest&, Timeline* t) { t->play("back", false); }, 2,
         After::kStopped},
        // Nothing else holds the node or its timeline: both go while the callback runs.
        {"removes its node", [](TimelineTest& f, Timeline*) { f.harness_.find("root")->removeFromParent(); },
         1, After::kGone},
        {"swaps in another timeline",
         [](TimelineTest& f, Timeline*) {
             Node* root = f.harness_.find("root");
             // Drops the timeline whose callback is running. The one put in its place has no
             // animations and is never played, so it adds no calls.
             root->stopAllActions();
             root->runAction(Timeline::create());
         },
         1, After::kGone},
        {"replaces the scene", [](TimelineTest& f, Timeline*) { f.harness_.run(Scene::create()); }, 1,
         After::kGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases leave the stage in different states, and some without a root or with another
        // scene. A new scene, stored in scene_ as well, gives stageTimeline a clean place to build
        // on.
        harness_.run(scene_ = Scene::create());
        Timeline* timeline = stageTimeline();
        int calls = 0;
        bool first = true;
        TimelineTest& fixture = *this;
        // The other captures refer to locals of this loop body, so no frames may run with this
        // callback once the case is over.
        timeline->setLastFrameCallback([&, timeline] {
            ++calls;
            // The flag is cleared before the action starts, so a call made during the action or
            // after it counts but does not act again.
            if (std::exchange(first, false)) {
                // This stays the last step of the callback: the action may have destroyed the
                // timeline, and touching it afterwards would be an error.
                c.onEnd(fixture, timeline);
            }
        });
        timeline->play("back", true);
        harness_.frames(100);
        EXPECT_EQ(calls, c.expectedCalls);
        // In the cases marked kGone the pointer no longer leads to a live timeline, so it must not
        // be used here.
        if (c.after != After::kGone) {
            EXPECT_EQ(timeline->isPlaying(), c.after == After::kPlaying);
        }
    }
}

TEST_F(TimelineTest, StopHoldsTheValuesAndSkipsTheCallback) {
    Timeline* timeline = stageTimeline();
    int calls = 0;
    timeline->setLastFrameCallback([&] { ++calls; });
    timeline->play("go", false);
    harness_.frames(12);
    timeline->stop();
    harness_.frames(60);
    EXPECT_FALSE(timeline->isPlaying());
    EXPECT_EQ(calls, 0);
    // The position is that of frame 12, where stop came: stopping neither jumps to the end nor
    // goes back to the start.
    EXPECT_NEAR(mover()->getPositionX(), 12, 1e-3);
}

TEST_F(TimelineTest, ANodeLeftAloneKeepsWhereItIsPutWhileTheOtherTracksPlayOn) {
    Node* root = Node::create();
    root->setName("root");
    // Two nodes with identical tracks, so any difference between them later comes from leaveAlone.
    for (const char* name : {"held", "other"}) {
        Node* node = Node::create();
        node->setName(name);
        root->addChild(node);
    }
    scene_->addChild(root);
    Timeline* timeline = Timeline::create();
    timeline->addAnimation("go", 0, 30);
    timeline->addAnimation("back", 30, 40);
    for (const char* name : {"held", "other"}) {
        timeline->addPositionKey(name, 0, {0, 0});
        timeline->addPositionKey(name, 40, {0, 40});
    }
    root->runAction(timeline);
    Node* held = harness_.find("root/held");
    Node* other = harness_.find("root/other");

    timeline->play("go", false);
    harness_.frames(10);
    // Called before the node is moved, in the middle of a play, so the next step no longer writes
    // to it.
    timeline->leaveAlone(held);
    held->setPosition({500, 500});
    // The play has 20 frames left and then holds, so "other" rests at 30 while "held" stays where
    // it was put.
    harness_.frames(30);
    EXPECT_EQ(held->getPosition(), Vec2(500, 500));
    EXPECT_NEAR(other->getPositionY(), 30, 1e-3);
    timeline->play("back", false);  // in the next animation too
    harness_.frames(10);
    EXPECT_EQ(held->getPosition(), Vec2(500, 500));
    EXPECT_NEAR(other->getPositionY(), 40, 1e-3);
}

TEST_F(TimelineTest, UnknownAnimationLogsAndChangesNothing) {
    Timeline* timeline = stageTimeline();
    timeline->play("go", false);
    harness_.frames(5);
    // The unknown name comes with looping switched on. Neither may take hold: "go" stays current
    // and still ends as a single play.
    timeline->play("landing", true);
    EXPECT_TRUE(harness_.log().contains("landing"));
    EXPECT_EQ(timeline->getCurrentAnimation(), "go");
    // With the 5 frames before the failed call this makes 30, the full length of "go", so that
    // call cost it no time.
    harness_.frames(25);
    EXPECT_FALSE(timeline->isPlaying());  // "go" ran to its end as before
    EXPECT_EQ(timeline->getAnimationDuration("landing"), 0.0f);
}

TEST_F(TimelineTest, TrackWithoutItsNodeLogsAndTheOthersStillRun) {
    Timeline* timeline = stageTimeline();
    Node* root = harness_.find("root");
    // Only the nodes of the staged scene are wanted. Its timeline is dropped here and the variable
    // is given a new one straight after, so the old pointer is not used again.
    root->stopAllActions();
    timeline = Timeline::create();
    timeline->addAnimation("go", 0, 10);
    timeline->addRotationKey("ghost", 0, 0);
    timeline->addRotationKey("ghost", 10, 90);
    // A picture key on a plain node is left out, but the position key for the same node below has
    // to work all the same.
    timeline->addFrameKey("mover", 0, "fx/none.png");  // mover is no sprite
    timeline->addPositionKey("mover", 10, {7, 7});
    root->runAction(timeline);
    // Checked before play: both complaints have been logged by the time the timeline is attached
    // to its node.
    EXPECT_TRUE(harness_.log().contains("ghost"));
    EXPECT_TRUE(harness_.log().contains("not a sprite"));
    timeline->play("go", false);
    harness_.frames(10);
    EXPECT_EQ(mover()->getPosition(), Vec2(7, 7));
}

TEST_F(TimelineTest, DroppedTimelineRetainedElsewhereOutlivesItsNodeSafely) {
    // The RefPtr keeps the timeline alive when the node lets go of it; a plain pointer would be
    // left dangling by the removal below.
    RefPtr<Timeline> timeline = stageTimeline();
    timeline->play("go", true);
    harness_.frames(3);
    harness_.find("root")->removeFromParent();  // the node and its actions go
    // Frames go by with the timeline still set to loop but without a node, and must pass without
    // trouble.
    harness_.frames(3);
    timeline->play("back", false);  // no node to touch: nothing happens, nothing breaks
    timeline->stop();
    EXPECT_FALSE(timeline->isPlaying());
}

}  // namespace
}  // namespace ke
