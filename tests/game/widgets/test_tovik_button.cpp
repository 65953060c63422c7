// The sprite button: press and release animations on the virtual clock, the click, the report to
// the owner, and which button a finger reaches.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "game/services/TovikManager.h"
#include "game/widgets/TovikButton.h"
#include "game/widgets/TovikDelegator.h"
#include "tests/support/game_test_support.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// SetUp() registers a 100 x 50 frame under this name, so the buttons find their picture without a
// sprite sheet being loaded.
constexpr const char* kFrame = "ui/test_button.png";
constexpr int kTag = 101;
const ke::Vec2 kCentre(300, 200);  // the button is 100 x 50 around this point
// Off the centre by 30 and 10, within the half sizes of 50 and 25, and still inside when the
// button is scaled down to 0.8.
const ke::Vec2 kInside(330, 210);
const ke::Vec2 kOutside(600, 600);
constexpr int kFramesOf100ms = 6;  // 0.1 s at 60 frames per second

// Both lists grow together, so times[i] is the moment tags[i] was reported.
struct Owner : TovikDelegator {
    void callback(int tag) override {
        tags.push_back(tag);
        times.push_back(ke::Director::get().getTime());
    }
    std::vector<int> tags;
    std::vector<double> times;
};

class TovikButtonTest : public ::testing::Test, public GameServicesFixture {
  protected:
    void SetUp() override {
        // Has to come before the first addButton(), since a button made from an unknown frame
        // comes out empty.
        ke::SpriteFrameCache::get().addSpriteFrame(ke::SpriteFrame::create("ui.png", {0, 0, 100, 50}),
                                                   kFrame);
        scene = ke::Scene::create();
        layer = ke::Layer::create();
        scene->addChild(layer);
        harness.run(scene);
        harness.frames(1);
    }

    TovikButton* addButton(const ke::Vec2& at, int tag, TovikDelegator* delegator) {
        TovikButton* button = TovikButton::create(kFrame, delegator);
        // Centres the button on the given point, so at kCentre it covers 250 to 350 across and 175
        // to 225 up.
        button->setAnchorPoint({0.5f, 0.5f});
        button->setPosition(at);
        button->setTag(tag);
        layer->addChild(button);
        return button;
    }

    std::vector<std::string> clicks() const {
        std::vector<std::string> effects;
        for (const std::string& call : audioCalls()) {
            // Keeps the calls that begin with "effect " and drops other audio calls. The prefix
            // stays in the text, so tests compare against the whole line.
            if (call.rfind("effect ", 0) == 0) {
                effects.push_back(call);
            }
        }
        return effects;
    }

    ke::Scene* scene = nullptr;
    ke::Layer* layer = nullptr;
    Owner owner;
};

TEST_F(TovikButtonTest, TapInsideGrowsShrinksAndReportsOnce0point1SecondsAfterTheFingerLifts) {
    TovikButton* button = addButton(kCentre, kTag, &owner);
    harness.press(kInside);
    harness.frames(kFramesOf100ms);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);

    harness.release(kInside);
    // No frame runs between the release and this reading, and the click is already in the list at
    // that point.
    const double lifted = harness.time();
    EXPECT_THAT(clicks(), ElementsAre("effect sound/sound01.mp3"));
    // Five frames without a report and then one with it pin the delay to the sixth frame, 0.1 s
    // after the lift.
    harness.frames(kFramesOf100ms - 1);
    EXPECT_THAT(owner.tags, IsEmpty());
    harness.frames(1);
    ASSERT_THAT(owner.tags, ElementsAre(kTag));
    EXPECT_NEAR(owner.times[0] - lifted, 0.1, 1e-4);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    // One more second would reveal a repeated report.
    harness.seconds(1.0);
    EXPECT_THAT(owner.tags, ElementsAre(kTag));
}

// Where the finger goes after pressing inside, and what the player gets for it.
TEST_F(TovikButtonTest, OnlyAFingerThatLiftsInsideTaps) {
    struct Case {
        const char* name;
        std::vector<ke::Vec2> moves;
        ke::Vec2 lift;
        bool taps;
    };
    const Case cases[] = {
        {"stays inside", {kInside}, kInside, true},
        {"slides out and lifts outside", {kOutside}, kOutside, false},
        {"slides out and back in", {kOutside, kInside}, kInside, true},
        {"lifts outside without a move", {}, kOutside, false},
    };
    // Each case has its own watcher and button. The button is removed at the end of the round,
    // before the watcher it points to goes out of scope.
    for (const Case& c : cases) {
        Owner watcher;
        TovikButton* button = addButton(kCentre, kTag, &watcher);
        // Forgets the clicks of the case before, so that exactly one is expected each time.
        audio->clearCalls();
        harness.press(kInside);
        harness.frames(kFramesOf100ms);
        for (const ke::Vec2& to : c.moves) {
            harness.move(to);
            harness.frames(kFramesOf100ms);
        }
        harness.release(c.lift);
        harness.seconds(0.5);
        EXPECT_EQ(watcher.tags.size(), c.taps ? 1u : 0u) << c.name;
        // The same single click is expected whether or not the tap counts, so it does not depend
        // on where the finger lifts.
        EXPECT_THAT(clicks(), ElementsAre("effect sound/sound01.mp3")) << c.name;
        button->removeFromParent();
    }
}

TEST_F(TovikButtonTest, SlidingOutShrinksTheButtonBackAtOnce) {
    TovikButton* button = addButton(kCentre, kTag, &owner);
    harness.press(kInside);
    harness.frames(kFramesOf100ms);
    harness.move(kOutside);
    // The finger is still down here: sliding out alone brings the scale back to 1, and the later
    // release changes nothing.
    harness.frames(kFramesOf100ms);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    harness.release(kOutside);
    harness.seconds(0.5);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_THAT(owner.tags, IsEmpty());
}

TEST_F(TovikButtonTest, WithSoundOffTheTapIsSilentButStillReported) {
    TovikManager::getInstance()->setSoundEnable(false);
    addButton(kCentre, kTag, &owner);
    harness.tap(kInside);
    harness.seconds(0.2);
    EXPECT_THAT(clicks(), IsEmpty());
    EXPECT_THAT(owner.tags, ElementsAre(kTag));
}

TEST_F(TovikButtonTest, AHiddenButtonOnTheStageStillTaps) {
    TovikButton* button = addButton(kCentre, kTag, &owner);
    // Being on the stage is what counts for touches, not being visible.
    button->setVisible(false);
    harness.tap(kInside);
    harness.seconds(0.2);
    EXPECT_THAT(owner.tags, ElementsAre(kTag));
}

TEST_F(TovikButtonTest, OfTwoOverlappingButtonsOnlyTheOneOnTopHearsTheTouch) {
    Owner below;
    Owner above;
    addButton(kCentre, 1, &below);
    // This one covers 270 to 370 across, so kInside at 330 lies within both buttons. A single
    // click shows that the lower one did not react either.
    addButton(kCentre + ke::Vec2(20, 0), 2, &above);  // added later: drawn on top
    harness.tap(kInside);
    harness.seconds(0.2);
    EXPECT_THAT(below.tags, IsEmpty());
    EXPECT_THAT(above.tags, ElementsAre(2));
    EXPECT_THAT(clicks(), ElementsAre("effect sound/sound01.mp3"));
}

TEST_F(TovikButtonTest, ATouchOutsideEveryButtonReachesTheScreenBelow) {
    struct Screen : ke::Layer {
        bool onTouchBegan(ke::Touch*) override {
            ++touches;
            return true;
        }
        int touches = 0;
    };
    auto* screen = ke::makeAutoreleased<Screen>();
    // The touches have to be switched on for this layer, and the order of -1 below puts it under
    // the button.
    screen->setTouchEnabled(true);
    layer->addChild(screen, -1);
    addButton(kCentre, kTag, &owner);
    harness.tap(kOutside);
    harness.tap(kInside);
    harness.seconds(0.2);
    // Two taps but one touch: the one outside the button arrived here, the one inside was kept by
    // the button.
    EXPECT_EQ(screen->touches, 1);
    EXPECT_THAT(owner.tags, ElementsAre(kTag));
    EXPECT_THAT(clicks(), ElementsAre("effect sound/sound01.mp3"));
}

TEST_F(TovikButtonTest, EdgesOfTheButtonCount) {
    TovikButton* button = addButton(kCentre, kTag, &owner);
    const ke::Rect box = button->getBoundingBox();
    // The lower left corner (250, 175) and the upper right corner (350, 225) both belong to the
    // button, while half a unit further right, at 350.5, does not. The touches are built by hand
    // to test the hit check alone.
    for (const ke::Vec2& at : {box.origin, ke::Vec2(box.getMaxX(), box.getMaxY())}) {
        ke::Touch touch;
        touch.location = at;
        EXPECT_TRUE(button->containsTouchPoint(&touch));
    }
    ke::Touch justOff;
    justOff.location = {box.getMaxX() + 0.5f, box.getMidY()};
    EXPECT_FALSE(button->containsTouchPoint(&justOff));
}

TEST_F(TovikButtonTest, PressingStopsTheOwnersIdleAnimation) {
    TovikButton* button = addButton(kCentre, kTag, &owner);
    // Swings the scale between 1 and 0.8 every 0.6 s. The press comes after 0.2 s, in the middle
    // of the first shrink.
    button->runAction(ke::act::repeatForever(
        ke::act::sequence({ke::act::scaleTo(0.3f, 0.8f), ke::act::scaleTo(0.3f, 1.0f)})));
    harness.seconds(0.2);
    harness.press(kInside);
    // With the finger held down, an idle loop that went on running would pull the scale away from
    // 1.1 within this half second.
    harness.seconds(0.5);
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f);
}

TEST_F(TovikButtonTest, WithoutADelegatorTheTapAnimatesAndClicksForNobody) {
    TovikButton* button = addButton(kCentre, kTag, nullptr);
    harness.tap(kInside);
    harness.seconds(0.2);
    EXPECT_FLOAT_EQ(button->getScale(), 1.0f);
    EXPECT_THAT(clicks(), ElementsAre("effect sound/sound01.mp3"));

    // The owner can be set after creation, and the next tap of the same button reports to it.
    button->setTovikDelagator(&owner);
    EXPECT_EQ(button->getTovikDelagator(), &owner);
    harness.tap(kInside);
    harness.seconds(0.2);
    EXPECT_THAT(owner.tags, ElementsAre(kTag));
}

TEST_F(TovikButtonTest, AButtonOffTheStageTakesNoTouches) {
    TovikButton* button = TovikButton::create(kFrame, &owner);
    button->setPosition(kCentre);
    button->retain();  // kept by the test, never added
    harness.tap(kCentre);
    harness.seconds(0.2);
    EXPECT_THAT(owner.tags, IsEmpty());
    EXPECT_THAT(clicks(), IsEmpty());
    // Gives back the reference taken by retain() above.
    button->release();
}

TEST_F(TovikButtonTest, AFrameThatIsNotLoadedGivesAnEmptyButtonAndALogLine) {
    TovikButton* button = TovikButton::create("ui/never_loaded.png", &owner);
    // An unknown frame does not make the creation fail: the caller gets a button of size 0 x 0,
    // and the log names the frame.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getContentSize(), ke::Size(0, 0));
    EXPECT_TRUE(harness.log().contains("ui/never_loaded.png"));
}

}  // namespace
