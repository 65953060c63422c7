// Who hears a touch, in which order, and what happens when handlers change the stage under it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace ke {
namespace {

using Trace = std::vector<std::string>;

EventDispatcher& events() {
    return Director::get().getEventDispatcher();
}

enum class Answer { kDecline, kClaim, kSwallow };

class TouchEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        scene = Scene::create();
        scene->setName("scene");
        harness.run(scene);
    }

    Node* child(Node* parent, const std::string& name, int z = 0) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        return node;
    }

    // A listener that writes "name:phase" for every call it gets.
    TouchListener* recorder(const std::string& name, Answer answer = Answer::kDecline) {
        TouchListener* listener = TouchListener::create();
        listener->setSwallowTouches(answer == Answer::kSwallow);
        listener->onTouchBegan = [this, name, answer](Touch*) {
            trace.push_back(name + ":began");
            return answer != Answer::kDecline;
        };
        listener->onTouchMoved = [this, name](Touch*) { trace.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*) { trace.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*) { trace.push_back(name + ":cancelled"); };
        return listener;
    }

    TouchListener* listenOn(Node* node, Answer answer = Answer::kDecline) {
        TouchListener* listener = recorder(node->getName(), answer);
        events().addTouchListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    TouchListener* listenFixed(int priority, Answer answer = Answer::kDecline) {
        TouchListener* listener = recorder("fixed" + std::to_string(priority), answer);
        events().addTouchListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // The began calls of one tap, in order.
    Trace asked() {
        trace.clear();
        harness.tap({10, 10});
        Trace began;
        for (const auto& line : trace) {
            if (line.ends_with(":began"))
                began.push_back(line.substr(0, line.size() - 6));
        }
        return began;
    }

    testing::Harness harness;
    Scene* scene = nullptr;
    Trace trace;
};

TEST_F(TouchEvents, AsksTopmostFirstBetweenNegativeAndPositiveFixedPriorities) {
    // Drawing order: back, scene, panelBelow, panel, panelAbove, front, overlay.
    Node* panel = child(scene, "panel");
    child(panel, "panelBelow", -1);
    child(panel, "panelAbove", 1);
    child(scene, "back", -5);
    child(scene, "front");  // same z as panel, arrived later: drawn over it
    child(scene, "overlay", 2);
    listenFixed(5);
    listenFixed(-1);
    listenFixed(1);
    listenFixed(-10);
    listenOn(scene);
    for (const char* name : {"panel", "panelBelow", "panelAbove", "back", "front", "overlay"}) {
        listenOn(harness.find(name));
    }

    EXPECT_EQ(asked(), (Trace{"fixed-10", "fixed-1", "overlay", "front", "panelAbove", "panel", "panelBelow",
                              "scene", "back", "fixed1", "fixed5"}));

    // The order follows the tree as it is at each touch.
    harness.find("front")->setLocalZOrder(3);
    child(harness.find("panelBelow"), "badge");
    listenOn(harness.find("badge"));
    EXPECT_EQ(asked(), (Trace{"fixed-10", "fixed-1", "front", "overlay", "panelAbove", "panel", "badge",
                              "panelBelow", "scene", "back", "fixed1", "fixed5"}));
}

TEST_F(TouchEvents, EqualPrioritiesAndListenersOfOneNodeGoInTheOrderAdded) {
    Node* node = child(scene, "node");
    TouchListener* first = recorder("first");
    TouchListener* second = recorder("second");
    events().addTouchListenerWithSceneGraphPriority(first, node);
    events().addTouchListenerWithSceneGraphPriority(second, node);
    events().addTouchListenerWithFixedPriority(recorder("fixedA"), 4);
    events().addTouchListenerWithFixedPriority(recorder("fixedB"), 4);

    EXPECT_EQ(asked(), (Trace{"first", "second", "fixedA", "fixedB"}));
}

TEST_F(TouchEvents, LaterPhasesGoOnlyToClaimersAndSwallowingHidesTheTouchBelow) {
    listenOn(child(scene, "bottom"), Answer::kClaim);
    listenOn(child(scene, "swallower"), Answer::kSwallow);
    listenOn(child(scene, "decliner"));
    listenOn(child(scene, "top"), Answer::kClaim);

    harness.press({1, 1});
    harness.move({2, 2});
    harness.release({3, 3});
    EXPECT_EQ(trace, (Trace{"top:began", "decliner:began", "swallower:began", "top:moved", "swallower:moved",
                            "top:ended", "swallower:ended"}));

    trace.clear();
    harness.press({1, 1});
    harness.cancel({1, 1});
    EXPECT_EQ(trace, (Trace{"top:began", "decliner:began", "swallower:began", "top:cancelled",
                            "swallower:cancelled"}));
}

TEST_F(TouchEvents, TouchKeepsItsStartAndTheLastDeliveredLocation) {
    struct Seen {
        Vec2 location, previous, start;
    };
    std::vector<Seen> seen;
    TouchListener* listener = TouchListener::create();
    auto note = [&seen](Touch* t) {
        seen.push_back({t->getLocation(), t->getPreviousLocation(), t->getStartLocation()});
    };
    listener->onTouchBegan = [note](Touch* t) {
        note(t);
        return true;
    };
    listener->onTouchMoved = note;
    listener->onTouchEnded = note;
    events().addTouchListenerWithSceneGraphPriority(listener, scene);

    harness.press({10, 10});
    harness.move({15, 12});
    harness.move({20, 30});
    harness.release({21, 31});

    const std::vector<Seen> expected = {
        {{10, 10}, {10, 10}, {10, 10}},
        {{15, 12}, {10, 10}, {10, 10}},
        {{20, 30}, {15, 12}, {10, 10}},
        {{21, 31}, {20, 30}, {10, 10}},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].location, expected[i].location);
        EXPECT_EQ(seen[i].previous, expected[i].previous);
        EXPECT_EQ(seen[i].start, expected[i].start);
    }
}

TEST_F(TouchEvents, TouchesAreTrackedPerId) {
    listenOn(child(scene, "button"), Answer::kClaim);

    // Phases of a finger that never went down are ignored quietly.
    harness.log().clear();
    events().touchMoved(7, {1, 1});
    events().touchEnded(7, {1, 1});
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(harness.log().lines().empty());

    // Ending another finger leaves this one down.
    events().touchBegan(1, {1, 1});
    events().touchEnded(2, {1, 1});
    events().touchEnded(1, {1, 1});
    events().touchEnded(1, {1, 1});
    EXPECT_EQ(trace, (Trace{"button:began", "button:ended"}));

    // A finger that goes down again before its end arrived: the old touch is cancelled first.
    trace.clear();
    events().touchBegan(1, {1, 1});
    events().touchBegan(1, {2, 2});
    events().touchEnded(1, {2, 2});
    EXPECT_EQ(trace, (Trace{"button:began", "button:cancelled", "button:began", "button:ended"}));
}

TEST_F(TouchEvents, OnlyTheStageAndTheEnabledFlagDecideWhoIsAsked) {
    Node* hidden = child(scene, "hidden");
    hidden->setVisible(false);
    Node* parentHidden = child(scene, "parentHidden");
    parentHidden->setVisible(false);
    Node* underHidden = child(parentHidden, "underHidden");
    Node* leaving = child(scene, "leaving");
    RefPtr<Node> notYetAdded = Node::create();  // kept alive until it joins the scene
    notYetAdded->setName("notYetAdded");
    Scene* otherScene = Scene::create();
    Node* elsewhere = child(otherScene, "elsewhere");
    for (Node* node : {hidden, underHidden, leaving, notYetAdded.get(), elsewhere}) listenOn(node);
    TouchListener* off = listenOn(child(scene, "off"));
    off->setEnabled(false);

    leaving->retain();
    leaving->removeFromParent(false);  // off the stage, listener kept
    EXPECT_EQ(asked(), (Trace{"underHidden", "hidden"}));

    // Back on the stage, the paused listeners take part again.
    scene->addChild(leaving);
    scene->addChild(notYetAdded.get());
    off->setEnabled(true);
    leaving->release();
    EXPECT_EQ(asked(), (Trace{"notYetAdded", "leaving", "off", "underHidden", "hidden"}));
}

TEST_F(TouchEvents, ListenersPausedMidTouchHearNothingMore) {
    RefPtr<Node> victim = child(scene, "victim", -1);
    RefPtr<Node> detached = child(scene, "detached", 0);
    TouchListener* dimmed = listenOn(child(scene, "dimmed", 1), Answer::kClaim);
    listenOn(victim.get(), Answer::kClaim);
    listenOn(detached.get(), Answer::kClaim);
    TouchListener* top = listenOn(child(scene, "top", 2), Answer::kClaim);
    top->onTouchBegan = [&](Touch*) {
        trace.push_back("top:began");
        victim->removeFromParent(false);  // found by this touch's walk, off the stage before its turn
        return true;
    };

    harness.press({1, 1});
    dimmed->setEnabled(false);
    detached->removeFromParent(false);
    harness.move({2, 2});
    harness.release({2, 2});
    EXPECT_EQ(trace, (Trace{"top:began", "dimmed:began", "detached:began", "top:moved", "top:ended"}));
}

TEST_F(TouchEvents, MisuseLogsAndChangesNothing) {
    Node* node = child(scene, "node");
    TouchListener* twice = recorder("twice");
    events().addTouchListenerWithSceneGraphPriority(twice, node);
    events().addTouchListenerWithSceneGraphPriority(twice, node);
    events().addTouchListenerWithFixedPriority(twice, -3);
    EXPECT_TRUE(harness.log().contains("already registered"));

    harness.log().clear();
    events().addTouchListenerWithFixedPriority(recorder("zero"), 0);
    EXPECT_TRUE(harness.log().contains("fixed priority 0"));

    harness.log().clear();
    events().addTouchListenerWithSceneGraphPriority(nullptr, node);
    events().addTouchListenerWithSceneGraphPriority(recorder("noNode"), nullptr);
    events().addTouchListenerWithFixedPriority(nullptr, 1);
    EXPECT_EQ(harness.log().lines().size(), 3u);

    // Removing what is not registered is harmless.
    events().removeTouchListener(nullptr);
    events().removeTouchListener(recorder("stranger"));

    EXPECT_EQ(asked(), (Trace{"twice"}));
}

TEST_F(TouchEvents, ListenersAddedDuringATouchTakePartFromTheNextOne) {
    Node* low = child(scene, "low");
    Node* high = child(scene, "high", 1);
    TouchListener* late = recorder("late", Answer::kClaim);
    TouchListener* readded = listenOn(child(scene, "readded", -1));
    TouchListener* adder = TouchListener::create();
    adder->onTouchBegan = [&, high](Touch*) {
        trace.push_back("adder:began");
        if (!late->getNode()) {
            events().addTouchListenerWithSceneGraphPriority(late, high);
            events().addTouchListenerWithFixedPriority(recorder("lateFixed"), -1);
            // Removed and registered again: a new registration, so not asked about this touch either.
            events().removeTouchListener(readded);
            events().addTouchListenerWithSceneGraphPriority(readded, harness.find("readded"));
        }
        return true;
    };
    events().addTouchListenerWithSceneGraphPriority(adder, low);

    EXPECT_EQ(asked(), (Trace{"adder"}));
    EXPECT_EQ(asked(), (Trace{"lateFixed", "late", "adder", "readded"}));
}

TEST_F(TouchEvents, RemovalTakesEffectAtOnceEvenMidTouch) {
    Node* upper = child(scene, "upper");
    Node* lower = child(scene, "lower", -1);
    RefPtr<TouchListener> lowerListener = listenOn(lower, Answer::kClaim);  // added again below
    RefPtr<TouchListener> upperListener = recorder("upper", Answer::kClaim);
    upperListener->onTouchMoved = [&](Touch*) {
        trace.push_back("upper:moved");
        events().removeTouchListener(lowerListener.get());  // the next claimer in line
    };
    events().addTouchListenerWithSceneGraphPriority(upperListener.get(), upper);
    TouchListener* gate = TouchListener::create();
    gate->onTouchBegan = [&](Touch*) {
        trace.push_back("gate:began");
        events().removeTouchListener(upperListener.get());  // next in line for this very touch
        return false;
    };
    events().addTouchListenerWithFixedPriority(gate, -1);

    EXPECT_EQ(asked(), (Trace{"gate", "lower"}));

    events().removeTouchListener(gate);
    events().addTouchListenerWithSceneGraphPriority(upperListener.get(), upper);
    events().addTouchListenerWithSceneGraphPriority(lowerListener.get(), lower);
    trace.clear();
    harness.press({1, 1});
    harness.move({2, 2});
    harness.release({2, 2});
    EXPECT_EQ(trace, (Trace{"upper:began", "lower:began", "upper:moved", "upper:ended"}));
}

// Handlers that tear down what is calling them: run under the sanitizers, these must stay clean.
TEST_F(TouchEvents, HandlerMayRemoveItsOwnNodeAndListener) {
    struct Case {
        const char* name;
        bool cleanup;       // remove the node with cleanup (its listeners go) or only detach it
        bool dropListener;  // also remove the listener by hand
    };
    const Case cases[] = {
        {"node removed with cleanup", true, false},
        {"node detached, listener removed", false, true},
        {"node detached only", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        trace.clear();
        Node* button = child(scene, "button", 1);
        TouchListener* listener = TouchListener::create();
        const std::string label = std::string("button:") + c.name;  // captured: must outlive the call
        listener->onTouchBegan = [&, c, button, listener, label](Touch*) {
            button->removeFromParent(c.cleanup);
            if (c.dropListener)
                events().removeTouchListener(listener);
            // Both are still ours until the handler returns.
            trace.push_back(label + (button->getParent() ? " attached" : " detached"));
            trace.push_back(listener->getNode() ? "listener kept" : "listener gone");
            return true;
        };
        listener->onTouchEnded = [this](Touch*) { trace.push_back("button:ended"); };
        listener->setSwallowTouches(true);
        events().addTouchListenerWithSceneGraphPriority(listener, button);
        TouchListener* below = listenOn(child(scene, "below"), Answer::kClaim);
        harness.frames(1);  // drain the pool: the parent and the dispatcher hold the only references

        harness.tap({1, 1});
        const bool kept = !c.cleanup && !c.dropListener;
        EXPECT_EQ(trace, (Trace{label + " detached", kept ? "listener kept" : "listener gone"}));
        events().removeTouchListener(below);
        harness.find("below")->removeFromParent();
        harness.frames(1);
    }
}

TEST_F(TouchEvents, HandlerMayReplaceTheRunningScene) {
    listenOn(child(scene, "oldBelow"), Answer::kClaim);
    TouchListener* exit = recorder("exit", Answer::kClaim);
    exit->onTouchBegan = [this](Touch*) {
        trace.push_back("exit:began");
        Scene* next = Scene::create();
        listenOn(child(next, "newButton"), Answer::kClaim);
        harness.run(next);
        return true;
    };
    events().addTouchListenerWithSceneGraphPriority(exit, child(scene, "exit", 1));
    harness.frames(1);

    harness.press({1, 1});
    harness.frames(1);  // the old scene is released here
    harness.release({1, 1});
    // The old scene is off the stage: its claimers hear nothing more, and its lower listener was skipped.
    EXPECT_EQ(trace, (Trace{"exit:began"}));
    EXPECT_EQ(asked(), (Trace{"newButton"}));
}

TEST_F(TouchEvents, TouchEndedFromInsideAHandlerGoesNoFurther) {
    // Cancelled inside a began: nobody below is asked any more.
    TouchListener* canceller = recorder("canceller", Answer::kClaim);
    canceller->onTouchBegan = [this](Touch* touch) {
        trace.push_back("canceller:began");
        events().touchCancelled(touch->id, touch->location);
        return true;
    };
    events().addTouchListenerWithFixedPriority(canceller, -1);
    listenOn(child(scene, "below"), Answer::kClaim);
    harness.press({1, 1});
    harness.release({1, 1});
    EXPECT_EQ(trace, (Trace{"canceller:began"}));
    events().removeTouchListener(canceller);

    // Ended inside a moved: the claimers hear the end, and no moved after it.
    trace.clear();
    TouchListener* ender = listenOn(child(scene, "ender"), Answer::kClaim);
    ender->onTouchMoved = [this](Touch* touch) {
        trace.push_back("ender:moved");
        events().touchEnded(touch->id, touch->location);
    };
    harness.press({1, 1});
    harness.move({2, 2});
    harness.release({2, 2});
    EXPECT_EQ(trace, (Trace{"ender:began", "below:began", "ender:moved", "ender:ended", "below:ended"}));
}

// A node that says when it is destroyed.
class Watched : public Node {
  public:
    explicit Watched(bool& gone) : gone_(gone) {}
    ~Watched() override { gone_ = true; }

  private:
    bool& gone_;
};

// A handler that holds the last reference to its node: dropping the listener destroys the node,
// whose cleanup calls back into the dispatcher while it is still removing.
TEST_F(TouchEvents, ListenersHoldingTheLastReferenceToTheirNodeCanBeRemovedEveryWay) {
    struct Case {
        const char* name;
        bool touchHolds;  // the touch listener holds the node, else the custom one
        std::function<void(TouchListener*, CustomListener*)> remove;
    };
    const Case cases[] = {
        {"touch listener removed", true,
         [](TouchListener* l, CustomListener*) { events().removeTouchListener(l); }},
        {"custom listener removed", false,
         [](TouchListener*, CustomListener* l) { events().removeCustomListener(l); }},
        {"custom listeners of the name removed", false,
         [](TouchListener*, CustomListener*) { events().removeCustomListeners("hit"); }},
        {"all removed, touch holds", true,
         [](TouchListener*, CustomListener*) { events().removeAllListeners(); }},
        {"all removed, custom holds", false,
         [](TouchListener*, CustomListener*) { events().removeAllListeners(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool gone = false;
        auto* node = new Watched(gone);
        scene->addChild(node);
        node->release();  // the scene holds it for now
        RefPtr<Node> held = c.touchHolds ? node : nullptr;
        TouchListener* touch = recorder("touch", Answer::kClaim);
        touch->onTouchEnded = [held](Touch*) {};
        events().addTouchListenerWithSceneGraphPriority(touch, node);
        held = c.touchHolds ? nullptr : node;
        CustomListener* custom = events().addCustomListener(
            "hit", [held] {}, node);
        held = nullptr;
        listenOn(child(scene, "bystander"), Answer::kClaim);
        node->removeFromParent(false);  // now only a handler holds it
        harness.frames(1);
        ASSERT_FALSE(gone);

        c.remove(touch, custom);
        EXPECT_TRUE(gone);
        events().removeAllListeners();
        scene->removeAllChildren();
        harness.frames(1);
    }
}

TEST_F(TouchEvents, RemovingAllListenersSilencesATouchInProgress) {
    listenOn(child(scene, "button"), Answer::kClaim);
    listenFixed(2, Answer::kClaim);
    harness.press({1, 1});
    events().removeAllListeners();
    harness.release({1, 1});
    EXPECT_EQ(trace, (Trace{"button:began", "fixed2:began"}));
    EXPECT_TRUE(asked().empty());
}

// A subscription is the registration: it moves without a gap and goes with whoever holds it,
// and a node's cleanup that already dropped its listener leaves nothing to undo.
TEST_F(TouchEvents, ASubscriptionListensWhileItLivesAndMovesWithoutAGap) {
    Node* button = child(scene, "button");
    auto subscribe = [&](const std::string& name, bool swallows) {
        return TouchSubscription(
            button,
            {.began = [this, name](Touch*) { return trace.push_back(name + ":began"), true; },
             .moved = nullptr,
             .ended = [this, name](Touch*) { trace.push_back(name + ":ended"); },
             .cancelled = nullptr},
            swallows);
    };
    listenOn(child(scene, "under", -1), Answer::kClaim);

    TouchSubscription first = subscribe("first", true);
    EXPECT_TRUE(first);
    EXPECT_EQ(asked(), (Trace{"first"}));  // it swallows: "under" is not asked

    TouchSubscription moved = std::move(first);
    EXPECT_FALSE(first);  // NOLINT: a moved-from subscription is empty on purpose
    first.reset();        // and dropping it again does nothing
    EXPECT_EQ(asked(), (Trace{"first"}));

    moved.setSwallowTouches(false);
    EXPECT_EQ(asked(), (Trace{"first", "under"}));

    moved = subscribe("second", true);  // the old registration goes as the new one comes
    EXPECT_EQ(asked(), (Trace{"second"}));
    { const TouchSubscription scoped = std::move(moved); }
    EXPECT_EQ(asked(), (Trace{"under"}));

    // After the node's cleanup has taken the listener, dropping the subscription is harmless.
    TouchSubscription late = subscribe("late", true);
    button->removeFromParent();
    EXPECT_EQ(asked(), (Trace{"under"}));
    late.reset();
    EXPECT_FALSE(late);
}

TEST_F(TouchEvents, BlockTouchesClaimsEverythingThatReachesItsNode) {
    Node* overlay = child(scene, "overlay", 1);
    listenOn(child(scene, "below"), Answer::kClaim);
    listenOn(child(overlay, "button", 1), Answer::kDecline);
    const TouchSubscription blocker = blockTouches(overlay);
    EXPECT_EQ(asked(), (Trace{"button"}));  // what sits on the overlay is still asked first
}

// The sprite-box hit test: the bounding box's size laid from the node's world origin, edges in.
TEST_F(TouchEvents, TouchInBoxCountsTheEdgesAndFollowsTheWorldOrigin) {
    Node* parent = child(scene, "parent");
    parent->setPosition(100, 50);
    Node* box = child(parent, "box");
    box->setContentSize({40, 20});
    box->setPosition(10, 10);  // world origin (110, 60)
    struct Case {
        Vec2 at;
        bool inside;
    };
    for (const Case& c :
         {Case{{110, 60}, true}, Case{{150, 80}, true}, Case{{130, 70}, true}, Case{{109.9f, 70}, false},
          Case{{150.1f, 70}, false}, Case{{130, 80.1f}, false}, Case{{20, 20}, false}}) {
        Touch touch;
        touch.location = c.at;
        EXPECT_EQ(touchInBox(box, &touch), c.inside) << c.at.x << "," << c.at.y;
    }
}

}  // namespace
}  // namespace ke
