/*
 * These tests drive the engine through a Harness: each one that sends touches builds a scene, runs
 * it, taps or drags on it, and compares what came out with exact text. Pad layers turn every touch
 * they receive into a line of a shared journal, stamped with the director's frame count, so one
 * comparison checks the order, position and timing of touches together. The expected stamps rely
 * on the count standing at 0 when a test's Harness is new. The timing tests check how seconds
 * become whole frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace ke {
namespace {

using testing::Harness;

// The casts drop fractions, so 300.7 is written as 300 and the journal cannot show an error
// smaller than one unit.
std::string where(const Touch* touch) {
    return std::to_string(static_cast<int>(touch->getLocation().x)) + "," +
           std::to_string(static_cast<int>(touch->getLocation().y));
}

// A full-screen layer that notes every touch it is given.
class Pad : public Layer {
  public:
    // The pad is autoreleased, so a parent must take it to keep it alive. It holds only a pointer
    // to the journal, which the tests declare before the Harness so that it is destroyed after it.
    static Pad* make(const std::string& name, std::vector<std::string>* journal, bool swallows) {
        auto* pad = new Pad();
        pad->init();
        pad->setName(name);
        pad->journal_ = journal;
        pad->setTouchEnabled(true, swallows);
        pad->autorelease();
        return pad;
    }
    bool onTouchBegan(Touch* touch) override {
        // The entry is written before the touch is claimed; returning true is what lets the later
        // moved, ended or cancelled calls reach this pad.
        note("began", touch);
        return true;
    }
    void onTouchMoved(Touch* touch) override { note("moved", touch); }
    void onTouchEnded(Touch* touch) override { note("ended", touch); }
    void onTouchCancelled(Touch* touch) override { note("cancelled", touch); }

  private:
    void note(const char* what, const Touch* touch) {
        // Gives entries such as "pad began 300,200 @1", where the last number is the frame count
        // at the moment of the call.
        journal_->push_back(getName() + " " + what + " " + where(touch) + " @" +
                            std::to_string(Director::get().getFrameCount()));
    }
    std::vector<std::string>* journal_ = nullptr;
};

Node* child(Node* parent, const std::string& name, int tag = Node::kInvalidTag, bool visible = true) {
    Node* node = Node::create();
    node->setName(name);
    node->setTag(tag);
    node->setVisible(visible);
    parent->addChild(node);
    return node;
}

// scene
//   menu (at 100,50, scale 2): button #5 (hidden), button #5 (100x50, centred on 100,75)
//   box: icon      box: label      panel (hidden): ok
struct Screen {
    // Members are initialised in the order they are declared, so a parent must stand above its
    // children. The hidden button is added before the visible one so that a search ignoring
    // visibility would find the wrong node.
    Scene* scene = Scene::create();
    Node* menu = child(scene, "menu");
    Node* hiddenButton = child(menu, "button", 5, false);
    Node* button = child(menu, "button", 5);
    Node* firstBox = child(scene, "box");
    Node* icon = child(firstBox, "icon");
    Node* secondBox = child(scene, "box");
    Node* label = child(secondBox, "label");
    Node* panel = child(scene, "panel", 9, false);
    Node* ok = child(panel, "ok");

    Screen() {
        // The button's world centre follows from these numbers: 100 + 2 * 100 = 300 across and 50
        // + 2 * 75 = 200 up. Its anchor is its middle, so its size does not shift the centre.
        menu->setPosition(100, 50);
        menu->setScale(2);
        button->setContentSize({100, 50});
        button->setAnchorPoint({0.5f, 0.5f});
        button->setPosition(100, 75);
    }
};

TEST(Harness, FindsTheFirstVisibleOnStageNodeBySelector) {
    Harness h;
    Screen screen;
    Node* ghost = Node::create();
    ghost->setName("ghost");
    h.run(screen.scene);
    const struct {
        const char* selector;
        Node* found;
    } cases[] = {
        {"button", screen.button},
        {"#5", screen.button},
        {"menu/button", screen.button},
        {"menu/#5", screen.button},
        {"box/label", screen.label},  // the first box has no label: the second one is searched
        {"icon", screen.icon},
        {"ok", nullptr},  // under a hidden panel
        {"#9/ok", nullptr},
        {"menu/label", nullptr},
        {"ghost", nullptr},  // not on the stage
    };
    for (const auto& c : cases) {
        EXPECT_EQ(h.find(c.selector), c.found) << c.selector;
    }
    for (const char* bad : {"", "#", "#x", "#-1", "menu//button", "/menu", "menu/"}) {
        // Cleared on each pass, so the count below shows that every malformed selector logs
        // exactly one line.
        h.log().clear();
        EXPECT_EQ(h.find(bad), nullptr) << bad;
        EXPECT_EQ(h.log().lines().size(), 1u) << bad;
    }
}

TEST(Harness, TapsTheWorldCentreOfANodeWithAFrameBetweenPressAndRelease) {
    std::vector<std::string> journal;
    Harness h;
    Screen screen;
    screen.scene->addChild(Pad::make("pad", &journal, false), -1);
    h.run(screen.scene);
    // Moves the count to 1, so the tap below begins at frame 1 and ends at frame 2.
    h.frames(1);

    EXPECT_EQ(Harness::centreOf(screen.button), Vec2(300, 200));
    EXPECT_TRUE(h.tapNode("menu/button"));
    EXPECT_EQ(journal, (std::vector<std::string>{"pad began 300,200 @1", "pad ended 300,200 @2"}));

    journal.clear();
    h.log().clear();
    EXPECT_FALSE(h.tapNode("panel/ok"));
    EXPECT_FALSE(h.pressNode("nothing"));
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(h.log().lines().size(), 2u);

    // Press, move and cancel run no frame themselves, so all three entries carry the same stamp.
    EXPECT_TRUE(h.pressNode("button"));
    h.move({310, 190});
    h.cancel({310, 190});
    EXPECT_EQ(journal, (std::vector<std::string>{"pad began 300,200 @2", "pad moved 310,190 @2",
                                                 "pad cancelled 310,190 @2"}));

    // A drag from a point onto a node and a release on it; a missing node moves nothing.
    journal.clear();
    h.log().clear();
    screen.label->setContentSize({40, 20});
    // The label's centre becomes 500 + 40 / 2 = 520 and 400 + 20 / 2 = 410.
    screen.label->setPosition(500, 400);
    h.press({10, 10});
    // A failed move or release must leave the press under way, since the next calls carry on with
    // the same touch.
    EXPECT_FALSE(h.moveToNode("ghost"));
    EXPECT_TRUE(h.moveToNode("label"));
    EXPECT_FALSE(h.releaseNode("panel/ok"));
    EXPECT_TRUE(h.releaseNode("box/label"));
    EXPECT_EQ(journal, (std::vector<std::string>{"pad began 10,10 @2", "pad moved 520,410 @2",
                                                 "pad ended 520,410 @2"}));
    EXPECT_EQ(h.log().lines(), (std::vector<std::string>{"harness: no node 'ghost' to move to",
                                                         "harness: no node 'panel/ok' to release on"}));
}

TEST(Harness, SecondsStepWholeFramesOfTheVirtualClock) {
    Harness h;
    h.seconds(1.0);
    EXPECT_EQ(Director::get().getFrameCount(), 60u);
    EXPECT_NEAR(h.time(), 1.0, 1e-6);
    Director::get().setAnimationInterval(1.0f / 30);
    // Half a second at 30 frames a second adds 15 frames to the 60 already run.
    h.seconds(0.5);
    EXPECT_EQ(Director::get().getFrameCount(), 75u);
    h.seconds(0);
    EXPECT_EQ(Director::get().getFrameCount(), 75u);
    Director::get().stopAnimation();  // a stopped clock still ends
    h.seconds(0.1);
    // Still 1.0 + 0.5: the stopped clock added nothing, yet the call returned.
    EXPECT_NEAR(h.time(), 1.5, 1e-6);
}

TEST(Harness, LongRunsCountTheirFramesPastTheRangeOfAnInt) {
    const double interval = 1.0f / 60;  // the engine's own float frame length
    // 71582788 s once ran no frame at all; a century is far past it.
    for (const double seconds : {71582788.0, 365.0 * 24 * 3600 * 100}) {
        const long long frames = Harness::framesFor(seconds, interval);
        EXPECT_GT(frames, 2147483647LL) << seconds;
        // Together the two bounds ask for the smallest number of frames that covers the time; the
        // small slack absorbs rounding.
        EXPECT_GE(static_cast<double>(frames) * interval, seconds - 1e-6) << seconds;
        EXPECT_LT(static_cast<double>(frames - 1) * interval, seconds) << seconds;
    }
    EXPECT_EQ(Harness::framesFor(1.0, interval), 60);
    EXPECT_EQ(Harness::framesFor(-5, interval), 0);
    EXPECT_EQ(Harness::framesFor(1e300, interval), 4611686018427387904LL) << "capped, not undefined";
}

TEST(LayerTouches, SwallowingHidesTheTouchFromLayersBelowAndTouchesCanBeTurnedOff) {
    std::vector<std::string> journal;
    Harness h;
    Scene* scene = Scene::create();
    Pad* below = Pad::make("below", &journal, false);
    Pad* above = Pad::make("above", &journal, false);
    scene->addChild(below);
    scene->addChild(above);
    h.run(scene);

    h.tap({10, 10});
    // The layer added last hears each touch first.
    EXPECT_EQ(journal, (std::vector<std::string>{"above began 10,10 @0", "below began 10,10 @0",
                                                 "above ended 10,10 @1", "below ended 10,10 @1"}));

    journal.clear();
    above->setTouchEnabled(true, true);  // already on: now swallowing
    h.tap({10, 10});
    EXPECT_EQ(journal, (std::vector<std::string>{"above began 10,10 @1", "above ended 10,10 @2"}));

    journal.clear();
    above->setTouchEnabled(false);
    EXPECT_FALSE(above->isTouchEnabled());
    // Keeps the layer alive after its parent lets go of it, so that it can still be asked about
    // its touches; the release below balances this.
    below->retain();
    below->removeFromParent();  // cleanup takes its listener
    EXPECT_FALSE(below->isTouchEnabled());
    below->release();
    h.tap({10, 10});
    EXPECT_TRUE(journal.empty());
}

}  // namespace
}  // namespace ke
