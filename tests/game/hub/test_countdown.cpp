// The countdown before play: 3, 2, 1 with a beep each, one report with the owner's tag about 3 s
// after it started, and no touch through to the game while it counts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/ui/text.h"
#include "game/hub/MiniGameCountingLayer.h"
#include "tests/game/hub/hub_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Each test puts a MiniGameCountingLayer on the stage's owner, runs the harness clock and reads
// the result from the owner's reports, the recorded audio calls and the labels left in the layer.
// Times are measured from `started`, which is set just before the layer is added, so a countdown
// has to be added before beep or report times are read. By default the owner removes the layer
// when it reports. Tests that look at the layer afterwards either hold a RefPtr to it or turn
// removeOnReport off.
constexpr double kFrame = 1.0 / 60;
constexpr const char* kTick = "sound/sound20.wav";

class CountdownTest : public OwnerOnStageTest {
  protected:
    // Adds a countdown to the game that is already on the stage, as a game does at each start.
    MiniGameCountingLayer* addCountdown(int tag, TovikDelegator* delegator) {
        MiniGameCountingLayer* layer = MiniGameCountingLayer::create(delegator);
        layer->setTag(tag);
        // The count begins as the layer enters the stage, so the old calls are cleared and the
        // start time is taken before addChild; otherwise the first beep, expected at about 0 s,
        // could be lost or mistimed.
        audio->clearCalls();
        started = harness.time();
        owner->addChild(layer);
        return layer;
    }

    // Gives the beeps in the order they were played, in seconds since `started`; other sounds and
    // other audio operations are passed over.
    std::vector<double> tickTimes() const {
        std::vector<double> times;
        for (const ke::RecordingAudio::Call& call : audio->getCalls()) {
            if (call.op == "effect" && call.path == kTick) {
                times.push_back(call.time - started);
            }
        }
        return times;
    }

    // Looks only at the layer's direct children, so the rim labels, which are children of a
    // number, are not counted. Opacity is ignored, so numbers that have faded out are still
    // listed.
    static std::vector<std::string> numbersShown(const ke::Node* layer) {
        std::vector<std::string> numbers;
        for (const ke::Node* child : layer->getChildren()) {
            if (const auto* label = dynamic_cast<const ke::Label*>(child)) {
                numbers.push_back(label->getString());
            }
        }
        return numbers;
    }

    double started = 0;
};

// Games one and two give the countdown 103, games four and five 101.
TEST_F(CountdownTest, CountsThreeTwoOneAndReportsItsTagOnceAboutThreeSecondsLater) {
    for (const int tag : {103, 101}) {
        SCOPED_TRACE(tag);
        owner->reports.clear();
        // The owner drops the layer when it reports, so this reference keeps it alive for the
        // getParent check below.
        const ke::RefPtr<MiniGameCountingLayer> layer = addCountdown(tag, owner);
        EXPECT_THAT(numbersShown(layer.get()), ElementsAre("3"));
        // 2.9 s is just short of the end and the next 0.2 s passes it, so the report has to fall
        // between 2.9 and 3.1 s.
        harness.seconds(2.9);
        EXPECT_THAT(owner->reports, IsEmpty());
        EXPECT_THAT(numbersShown(layer.get()), ElementsAre("3", "2", "1"));
        harness.seconds(0.2);
        ASSERT_EQ(owner->reports.size(), 1u);
        EXPECT_EQ(owner->reports[0].tag, tag);
        EXPECT_NEAR(owner->reports[0].time - started, 3.0, 3 * kFrame);
        EXPECT_EQ(layer->getParent(), nullptr);  // the owner removed it

        const std::vector<double> ticks = tickTimes();
        ASSERT_EQ(ticks.size(), 3u);
        // Beep 0 is due at 0 s, beep 1 at 1 s and beep 2 at 2 s, each within three frames, or 0.05
        // s.
        for (size_t i = 0; i < ticks.size(); ++i) {
            EXPECT_NEAR(ticks[i], static_cast<double>(i), 3 * kFrame) << "beep " << i;
        }
        harness.seconds(3);
        EXPECT_EQ(owner->reports.size(), 1u);
    }
}

TEST_F(CountdownTest, EachNumberGrowsFourTimesInTheMiddleThenFadesAndStaysInTheLayer) {
    // The labels are read 3.8 s in, after the report, so the owner must not remove the layer.
    owner->removeOnReport = false;
    MiniGameCountingLayer* layer = addCountdown(103, owner);
    auto* three = dynamic_cast<ke::Label*>(layer->getChildren()[0]);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->getFontFile(), "fonts/lintsec_.ttf");
    // Set at its largest and shown at a quarter of it, so it is sharp all the way.
    EXPECT_EQ(three->getFontSize(), 256);
    EXPECT_FLOAT_EQ(three->getScale(), 0.25f);
    EXPECT_EQ(three->getPosition(), ke::Vec2(512, 384));
    EXPECT_EQ(three->getAnchorPoint(), ke::Vec2(0.5f, 0.5f));
    // Its dark rim: the same number in ink behind it, all round it.
    ASSERT_EQ(three->getChildrenCount(), 8u);
    for (const ke::Node* child : three->getChildren()) {
        const auto* rim = dynamic_cast<const ke::Label*>(child);
        ASSERT_NE(rim, nullptr);
        EXPECT_EQ(rim->getString(), "3");
        EXPECT_LT(rim->getLocalZOrder(), 0);
        EXPECT_EQ(rim->getColor(), (ke::Color3B{20, 22, 30}));
        // A rim label's position is relative to the number's own box, so half the box's size is
        // taken off to get its distance from the centre, 10 in whatever direction it lies.
        const ke::Vec2 off = rim->getPosition() -
                             ke::Vec2(three->getContentSize().width / 2, three->getContentSize().height / 2);
        EXPECT_NEAR(std::hypot(off.x, off.y), 10, 1e-3);
    }
    harness.seconds(0.4);
    // Steady growth from 0.25 to 1 over 0.8 s would stand at 0.25 + 0.75 / 2 = 0.625 here, so a
    // slow start must be below that.
    EXPECT_LT(three->getScale(), 0.625f);  // sine-in: slow at first
    EXPECT_GT(three->getScale(), 0.25f);
    harness.seconds(0.4);
    EXPECT_NEAR(three->getScale(), 1.0f, 1e-3);
    EXPECT_EQ(three->getOpacity(), 255);
    harness.seconds(3);
    ASSERT_EQ(layer->getChildrenCount(), 3u);
    for (const ke::Node* label : layer->getChildren()) {
        EXPECT_EQ(label->getOpacity(), 0);
    }
    EXPECT_EQ(owner->reports.size(), 1u);
}

// A countdown that starts from another number than 3.
class CountdownFrom : public MiniGameCountingLayer {
  public:
    // Calls ke::Layer's version directly, not MiniGameCountingLayer's, so the count started here
    // is the only one.
    void onEntranceFinished() override {
        ke::Layer::onEntranceFinished();
        startCounting(from);
    }
    // Read when the layer enters the stage, so it must be set before addChild.
    int from = 3;
};

TEST_F(CountdownTest, TheNumberStandsInTheMiddleOfEveryShape) {
    owner->removeOnReport = false;
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        const ke::Size visible = gametest::fitFrame(shape);
        MiniGameCountingLayer* layer = addCountdown(103, owner);
        ASSERT_FALSE(layer->getChildren().empty());
        EXPECT_EQ(gametest::onScreen(layer->getChildren()[0]),
                  ke::Vec2(visible.width / 2, visible.height / 2));
        // No time runs in this loop, so the countdown never ends by itself and is taken off before
        // the next shape.
        owner->removeChild(layer);
    }
}

TEST_F(CountdownTest, StartingFromAnyNumberCountsDownToOneAndReportsASecondPerNumberLater) {
    const struct {
        int from;
        std::vector<std::string> shown;
    } cases[] = {{1, {"1"}}, {5, {"5", "4", "3", "2", "1"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        owner->removeOnReport = false;
        owner->reports.clear();
        CountdownFrom* layer = ke::makeAutoreleased<CountdownFrom>();
        layer->from = c.from;
        // This layer is not made through addCountdown, so its delegator, tag, cleared audio and
        // start time are set by hand.
        layer->setTovikDelagator(owner);
        layer->setTag(103);
        audio->clearCalls();
        started = harness.time();
        owner->addChild(layer);
        // Half a second past the expected report: 1.5 s when counting from 1, 5.5 s from 5.
        harness.seconds(c.from + 0.5);
        EXPECT_EQ(numbersShown(layer), c.shown);
        EXPECT_EQ(tickTimes().size(), c.shown.size());
        ASSERT_EQ(owner->reports.size(), 1u);
        EXPECT_NEAR(owner->reports[0].time - started, c.from, 5 * kFrame);
        owner->removeChild(layer);
    }
}

TEST_F(CountdownTest, NoTouchReachesTheGameOrItsButtonsWhileCounting) {
    addCountdown(103, owner);
    const ke::Vec2 onButton = owner->button->getPosition();
    harness.tap(onButton);
    harness.tap({900, 700});
    harness.press({10, 10});
    harness.move({500, 500});
    harness.release({500, 500});
    harness.seconds(0.5);
    EXPECT_EQ(owner->touches, 0);
    EXPECT_EQ(owner->buttonTaps, 0);

    // Together with the 0.5 s above this passes the 3 s mark, so the owner has had its report and
    // removed the layer.
    harness.seconds(3);
    ASSERT_EQ(owner->reports.size(), 1u);
    harness.tap(onButton);
    harness.seconds(0.2);
    EXPECT_EQ(owner->buttonTaps, 1);  // once the countdown is gone the game is reachable again
    harness.tap({900, 700});
    // One touch, not two: the earlier tap on the button did not also reach the game.
    EXPECT_EQ(owner->touches, 1);
}

TEST_F(CountdownTest, WithoutItsFontTheCountKeepsItsTime) {
    removeResource("fonts");  // the pack's copy of the folder; res/ keeps its own
    // Cleared before the layer is made, so the font's line found at the end was logged during this
    // countdown.
    harness.log().clear();
    const ke::RefPtr<MiniGameCountingLayer> layer = addCountdown(101, owner);
    harness.seconds(3.1);
    ASSERT_EQ(owner->reports.size(), 1u);
    EXPECT_EQ(owner->reports[0].tag, 101);
    EXPECT_NEAR(owner->reports[0].time - started, 3.0, 3 * kFrame);
    EXPECT_THAT(numbersShown(layer.get()), ElementsAre("3", "2", "1"));
    EXPECT_THAT(logLines(), ::testing::Contains(::testing::HasSubstr("fonts/lintsec_.ttf")));
}

TEST_F(CountdownTest, WithoutADelegatorTheCountEndsSilentlyAndTheLayerKeepsSwallowing) {
    MiniGameCountingLayer* layer = addCountdown(103, nullptr);
    EXPECT_EQ(layer->getTovikDelagator(), nullptr);
    harness.seconds(4);
    EXPECT_EQ(tickTimes().size(), 3u);
    EXPECT_THAT(owner->reports, IsEmpty());
    // The layer does not remove itself at the end of its count; that is left to the delegator.
    EXPECT_EQ(layer->getParent(), owner);
    harness.tap({900, 700});
    EXPECT_EQ(owner->touches, 0);
}

}  // namespace
