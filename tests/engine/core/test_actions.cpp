// What the actions do to a node over the virtual clock: values, easings, timing of composites,
// relative composition, blinks and frame animations.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "test_actions_support.h"

namespace ke {
namespace {

using testing::Harness;

using action_tests::Stage;

// Opacity is a whole number and is compared exactly; the other fields are floats and get a
// tolerance.
struct Look {
    float x, y, scaleX, scaleY, rotation;
    int opacity;
};

// The values fill Look by position, so their order here must match the order of its fields.
Look lookOf(const Node* node) {
    return {node->getPositionX(), node->getPositionY(), node->getScaleX(),
            node->getScaleY(),    node->getRotation(),  node->getOpacity()};
}

void expectLook(const Look& want, const Node* node, const std::string& what) {
    const Look got = lookOf(node);
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.scaleX, want.scaleX, 1e-5) << what;
    EXPECT_NEAR(got.scaleY, want.scaleY, 1e-5) << what;
    EXPECT_NEAR(got.rotation, want.rotation, 1e-4) << what;
    EXPECT_EQ(got.opacity, want.opacity) << what;
}

// An action's share of its change is the time stepped over its duration, and past the end the
// share stays at 1.
TEST(Actions, SetTheirValueAtTheFractionOfTheirTime) {
    // Every node starts at (10, 20), scale 1, no rotation, at the given opacity; frames of 1/60 s.
    const struct {
        const char* name;
        // A function rather than a finished action, so that the action is made after the Stage of
        // its own case.
        std::function<Action*()> make;
        int startOpacity;
        int frames;
        Look want;
    } cases[] = {
        {"moveBy halfway",
         [] {
             // 30 frames are 0.5 s of 1 s: x is 10 + 60 * 0.5 = 40 and y is 20 - 30 * 0.5 = 5.
             return act::moveBy(1, {60, -30});
         },
         255,
         30,
         {40, 5, 1, 1, 0, 255}},
        {"moveBy at its end",
         [] {
             return act::moveBy(1, {60, -30});
         },
         255,
         60,
         {70, -10, 1, 1, 0, 255}},
        {"moveBy holds after its end",
         [] {
             return act::moveBy(1, {60, -30});
         },
         255,
         90,
         {70, -10, 1, 1, 0, 255}},
        {"moveTo a third",
         [] {
             // 30 frames are 0.5 s of 1.5 s, a third of the way: x is 10 + 90 / 3 = 40 and y is 20
             // + 90 / 3 = 50.
             return act::moveTo(1.5f, {100, 110});
         },
         255,
         30,
         {40, 50, 1, 1, 0, 255}},
        {"moveTo at its end",
         [] {
             return act::moveTo(1.5f, {100, 110});
         },
         255,
         90,
         {100, 110, 1, 1, 0, 255}},
        {"scaleBy grows the factor", [] { return act::scaleBy(1, 3); }, 255, 30, {10, 20, 2, 2, 0, 255}},
        {"scaleBy per axis", [] { return act::scaleBy(1, 2, 0); }, 255, 60, {10, 20, 2, 0, 0, 255}},
        {"scaleTo per axis", [] { return act::scaleTo(0.5f, 4, 2); }, 255, 15, {10, 20, 2.5f, 1.5f, 0, 255}},
        {"scaleTo at its end",
         [] { return act::scaleTo(0.5f, 0.25f); },
         255,
         30,
         {10, 20, 0.25f, 0.25f, 0, 255}},
        {"rotateBy clockwise", [] { return act::rotateBy(2, 90); }, 255, 30, {10, 20, 1, 1, 22.5f, 255}},
        {"rotateTo back", [] { return act::rotateTo(1, -90); }, 255, 60, {10, 20, 1, 1, -90, 255}},
        {"fadeTo a fifth", [] { return act::fadeTo(1, 100); }, 255, 12, {10, 20, 1, 1, 0, 224}},
        {"fadeOut at its end", [] { return act::fadeOut(1); }, 255, 60, {10, 20, 1, 1, 0, 0}},
        // 255 * 3 / 60 = 12.75: the nearest opacity, not the truncated one.
        {"fadeIn rounds to the nearest", [] { return act::fadeIn(1); }, 0, 3, {10, 20, 1, 1, 0, 13}},
        {"fadeIn at its end", [] { return act::fadeIn(0.5f); }, 0, 30, {10, 20, 1, 1, 0, 255}},
        {"a move of no length acts at once",
         [] {
             // A duration of 0 leaves no fraction to work out, so the whole change must arrive
             // with the first frame.
             return act::moveBy(0, {5, 5});
         },
         255,
         1,
         {15, 25, 1, 1, 0, 255}},
        {"delay changes nothing", [] { return act::delay(1); }, 255, 30, {10, 20, 1, 1, 0, 255}},
    };
    // More of the figures above: scaleBy 3 at half time is 1 + 2 * 0.5 = 2, growing evenly rather
    // than by powers; rotateBy(2, 90) after 0.5 s is a quarter, 22.5; fadeTo 100 after 12 of 60
    // frames is 255 - 155 / 5 = 224.
    for (const auto& c : cases) {
        Stage stage;
        Node* node = stage.add();
        // The start values go in before the action runs, since the expected figures count from
        // them.
        node->setPosition(10, 20);
        node->setOpacity(static_cast<uint8_t>(c.startOpacity));
        node->runAction(c.make());
        stage.h.frames(c.frames);
        expectLook(c.want, node, c.name);
    }
}

TEST(Actions, EasingCurvesFollowTheirClosedForms) {
    // Sets how far the back curves overshoot. At t = 0.5 back-in gives 0.25 * (2.70158 * 0.5 -
    // 1.70158) = -0.0876975, the figure checked further down.
    const double s = 1.70158;
    const struct {
        Ease ease;
        const char* name;
        std::function<double(double)> curve;
    } curves[] = {
        {Ease::kBackIn, "backIn", [s](double t) { return t * t * ((s + 1) * t - s); }},
        {Ease::kBackOut, "backOut",
         [s](double t) { return (t - 1) * (t - 1) * ((s + 1) * (t - 1) + s) + 1; }},
        {Ease::kSineIn, "sineIn", [](double t) { return 1 - std::cos(t * M_PI / 2); }},
        {Ease::kCubicIn, "cubicIn", [](double t) { return t * t * t; }},
        {Ease::kCubicOut, "cubicOut", [](double t) { return (t - 1) * (t - 1) * (t - 1) + 1; }},
    };
    for (const auto& c : curves) {
        for (const double t : {0.05, 0.1, 0.25, 0.5, 0.8, 0.95}) {
            // easeValue works on floats and the curve here on doubles, hence the small tolerance.
            EXPECT_NEAR(easeValue(c.ease, static_cast<float>(t)), c.curve(t), 1e-6) << c.name << " at " << t;
        }
        // Exact at both ends, so eased actions end exactly where they should.
        EXPECT_EQ(easeValue(c.ease, 0), 0.0f) << c.name;
        EXPECT_EQ(easeValue(c.ease, 1), 1.0f) << c.name;
    }
    // The back curves overshoot: back-in dips below the start, back-out passes the end.
    EXPECT_NEAR(easeValue(Ease::kBackIn, 0.5f), -0.0876975, 1e-6);
    // Back-out is back-in turned round, 1 - f(1 - t), so its middle lies as far above 1 as the
    // middle of back-in lies below 0.
    EXPECT_NEAR(easeValue(Ease::kBackOut, 0.5f), 1.0876975, 1e-6);
    // 1 - cos(45 degrees) = 1 - 0.70710678.
    EXPECT_NEAR(easeValue(Ease::kSineIn, 0.5f), 0.29289322, 1e-6);
}

TEST(Actions, AnEasedActionRunsOnTheCurveAndEndsOnItsValue) {
    Stage stage;
    Node* node = stage.add();
    node->runAction(act::ease(Ease::kBackOut, act::moveBy(1, {100, 0})));
    stage.h.frames(30);
    // Half the time is up, so x stands at about 108.77, beyond the target of 100.
    EXPECT_NEAR(node->getPositionX(), 100 * easeValue(Ease::kBackOut, 0.5f), 1e-3);
    EXPECT_GT(node->getPositionX(), 100);  // overshot
    stage.h.frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);

    // A back-in scale to 1 from 3 dips past 3 first and lands on 1.
    Node* marker = stage.add();
    marker->setScale(3);
    // 0.1 s is 6 frames. After 2 of them t is 1/3 and the curve is near -0.089, so the scale is 3
    // + (1 - 3) * -0.089, about 3.18.
    marker->runAction(act::ease(Ease::kBackIn, act::scaleTo(0.1f, 1)));
    stage.h.frames(2);
    EXPECT_GT(marker->getScaleX(), 3);
    stage.h.frames(4);
    EXPECT_FLOAT_EQ(marker->getScaleX(), 1);
    EXPECT_EQ(marker->getNumberOfRunningActions(), 0u);
}

// Notes the frame on which each named call fired.
struct Calls {
    // Keeps a reference to the stage, which must therefore be made first and outlast this object.
    explicit Calls(const Stage& on) : stage(on) {}

    const Stage& stage;
    std::vector<std::pair<std::string, int>> fired;

    // The action captures this object's address, so a Calls must stay where it is while its notes
    // can still fire.
    Action* note(const std::string& name) {
        return act::call([this, name] { fired.emplace_back(name, stage.frame()); });
    }
    // Gives the first firing if a name fired more than once, and -1 if it never fired.
    int frameOf(const std::string& name) const {
        for (const auto& [n, f] : fired) {
            if (n == name) {
                return f;
            }
        }
        return -1;
    }
};

TEST(Actions, CompositesKeepToTheFrameOfTheirSummedTime) {
    // Frames after the run on which the final call fires (1/60 s frames).
    const struct {
        const char* name;
        // Takes the noting call as an argument, so that each case can place it inside its own
        // composite.
        std::function<Action*(Action* done)> make;
        int frame;
    } cases[] = {
        {"a wait, then the call",
         [](Action* done) {
             return act::sequence({act::delay(0.5f), done});
         },
         30},
        // 241 frames of float 1/60 s add up to a hair less than the float 241/60 s.
        {"a wait of whole frames ends on its frame",
         [](Action* done) {
             // If the wait compared its time without allowing for that rounding, it would run on
             // into frame 242.
             return act::sequence({act::delay(241.0f / 60), done});
         },
         241},
        {"ten short moves do not drift a frame each",
         [](Action* done) {
             std::vector<Action*> steps;
             for (int i = 0; i < 10; ++i) {
                 // Ten moves of 0.1 s make 1 s, 60 frames; a frame lost on each step would make it
                 // 70.
                 steps.push_back(act::moveBy(0.1f, {1, 0}));
             }
             steps.push_back(done);
             return act::sequence(steps);
         },
         60},
        {"a spawn lasts as long as its longest step",
         [](Action* done) {
             // The steps last 0.2, 0.5 and 0.1 s side by side, so the call waits for the 0.5 s
             // one: 30 frames.
             return act::sequence(
                 {act::spawn({act::moveBy(0.2f, {1, 0}), act::scaleTo(0.5f, 2), act::delay(0.1f)}), done});
         },
         30},
        {"a shake repeated 3 times takes 0.6 s",
         [](Action* done) {
             // Four steps of 0.05 s are 0.2 s a pass, and three passes make 0.6 s, or 36 frames.
             Action* shake = act::sequence({act::moveBy(0.05f, {0, 4}), act::rotateBy(0.05f, 3),
                                            act::moveBy(0.05f, {0, -4}), act::rotateBy(0.05f, -3)});
             return act::sequence({act::repeat(shake, 3), done});
         },
         36},
        {"nested sequences add up",
         [](Action* done) {
             // 0.25 + 0.25 + 1/3 s is 50 frames, with the call buried in the second inner
             // sequence.
             return act::sequence({act::sequence({act::delay(0.25f), act::delay(0.25f)}),
                                   act::sequence({act::delay(1.0f / 3), done})});
         },
         50},
        {"zero-length steps all act on the first step",
         [](Action* done) {
             // No step needs any time, so the call at the end is reached within the first frame.
             return act::sequence({act::show(), act::delay(0), act::hide(), done});
         },
         1},
        {"an eased sequence ends with its clock",
         [](Action* done) {
             // The curve bends the time that the inner sequence sees, but it reaches 1 only at the
             // end, so the call still fires at 0.5 + 0.5 s.
             return act::ease(Ease::kSineIn,
                              act::sequence({act::moveBy(0.5f, {10, 0}), act::delay(0.5f), done}));
         },
         60},
    };
    for (const auto& c : cases) {
        Stage stage;
        Calls calls{stage};
        Node* node = stage.add();
        // Frames are counted from here, not from zero, so the stage may already have run some.
        const int start = stage.frame();
        node->runAction(c.make(calls.note("done")));
        // The extra 5 frames let a call that comes slightly late show its real frame in the
        // failure instead of -1.
        stage.h.frames(c.frame + 5);
        EXPECT_EQ(calls.frameOf("done") - start, c.frame) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST(Actions, AFinishedStepHandsItsLeftOverTimeToTheNext) {
    // Frames of 0.1 s: the 0.25 s wait ends 0.05 s into frame 3, and the move gets those 0.05 s
    // in the same frame.
    Stage stage;
    Director::get().setAnimationInterval(0.1f);
    Calls calls{stage};
    Node* node = stage.add();
    const int start = stage.frame();
    // The steps add up to 0.75 s, which lies between frame 7 at 0.7 s and frame 8 at 0.8 s.
    node->runAction(act::sequence({act::delay(0.25f), act::moveBy(0.5f, {100, 0}), calls.note("done")}));
    stage.h.frames(3);
    // 0.05 s of the 0.5 s move is a tenth of 100. A move that started only with the next frame
    // would still stand at 0.
    EXPECT_NEAR(node->getPositionX(), 10, 1e-3);
    stage.h.frames(4);
    // At 0.7 s the move has had 0.45 of its 0.5 s.
    EXPECT_NEAR(node->getPositionX(), 90, 1e-3);
    EXPECT_EQ(calls.frameOf("done"), -1);
    stage.h.frames(1);  // 0.8 s: the move ended at 0.75 s
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    EXPECT_EQ(calls.frameOf("done") - start, 8);
}

TEST(Actions, RepeatsRunTheirPassesExactly) {
    Stage stage;
    Calls calls{stage};

    // 30 degrees every 0.1 s for ever: 300 degrees a second, without losing a frame per pass.
    Node* circle = stage.add();
    // A pass takes 6 frames, so 60 frames hold 10 passes and 300 degrees. Losing one frame a pass
    // would leave it near 257.
    circle->runAction(act::repeatForever(act::rotateBy(0.1f, 30)));

    // A call repeated 3 times fires 3 times on the first step.
    Node* counter = stage.add();
    int threeTimes = 0;
    counter->runAction(act::repeat(act::call([&] { ++threeTimes; }), 3));

    // A call repeated for ever fires once a frame (and does not spin within one).
    Node* ticker = stage.add();
    int perFrame = 0;
    ticker->runAction(act::repeatForever(act::call([&] { ++perFrame; })));

    stage.h.frames(1);
    EXPECT_EQ(threeTimes, 3);
    EXPECT_EQ(perFrame, 1);
    stage.h.frames(59);
    // The rotation runs on past 360 and is not wrapped, so the total shows how many passes were
    // made.
    EXPECT_NEAR(circle->getRotation(), 300, 1e-3);
    EXPECT_EQ(threeTimes, 3);
    EXPECT_EQ(perFrame, 60);
    stage.h.frames(540);
    // Ten times the frames add up more float rounding, hence the wider tolerance.
    EXPECT_NEAR(circle->getRotation(), 3000, 1e-2);
    EXPECT_EQ(counter->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(circle->getNumberOfRunningActions(), 1u);

    // A repeat of no passes ends on its first step without running its action.
    int never = 0;
    // The note after the empty repeat proves that the sequence went on, and did not merely stall
    // without running the call.
    counter->runAction(act::sequence({act::repeat(act::call([&] { ++never; }), 0), calls.note("after")}));
    stage.h.frames(1);
    EXPECT_EQ(never, 0);
    EXPECT_NE(calls.frameOf("after"), -1);
}

TEST(Actions, ArgumentsThatCannotMakeAnActionGiveNullAndALogLine) {
    const struct {
        const char* name;
        // Building the action is what writes the log line, so it has to happen inside the loop,
        // with a log in place.
        std::function<Action*()> make;
    } cases[] = {
        {"empty sequence", [] { return act::sequence(std::vector<Action*>{}); }},
        {"sequence with a null step",
         [] {
             return act::sequence({act::delay(1), nullptr});
         }},
        {"never-ending step before the last",
         [] {
             // The second delay could never be reached, so such a sequence is refused when it is
             // made.
             return act::sequence({act::repeatForever(act::delay(1)), act::delay(1)});
         }},
        {"empty spawn", [] { return act::spawn(std::vector<Action*>{}); }},
        {"spawn with a null step", [] { return act::spawn({nullptr}); }},
        {"repeat of null", [] { return act::repeat(nullptr, 2); }},
        {"repeat of a never-ending action", [] { return act::repeat(act::repeatForever(act::delay(1)), 2); }},
        {"repeatForever of null", [] { return act::repeatForever(nullptr); }},
        {"ease of null", [] { return act::ease(Ease::kCubicIn, nullptr); }},
        {"ease of a never-ending action",
         [] { return act::ease(Ease::kSineIn, act::repeatForever(act::delay(1))); }},
        {"animate of null", [] { return act::animate(nullptr); }},
    };
    for (const auto& c : cases) {
        // A new Harness for each case, so that the one line counted below belongs to that case.
        Harness h;
        EXPECT_EQ(c.make(), nullptr) << c.name;
        EXPECT_EQ(h.log().lines().size(), 1u) << c.name;
    }

    // A never-ending last step is fine: the sequence never ends either.
    Stage stage;
    Action* endless = act::sequence({act::delay(0.1f), act::repeatForever(act::rotateBy(1, 60))});
    ASSERT_NE(endless, nullptr);
    // A negative duration marks an action that never ends.
    EXPECT_LT(endless->getDuration(), 0);
    Node* node = stage.add();
    node->runAction(endless);
    // 36 frames are 0.6 s; after the 0.1 s wait, 0.5 s remain at 60 degrees a second.
    stage.h.frames(36);
    EXPECT_NEAR(node->getRotation(), 30, 1e-3);

    // A call of an empty function is a harmless step (with its log line).
    Calls calls{stage};
    // The endless sequence is still running on this node, and the new one runs beside it. If
    // act::call gave null here, the sequence would be refused and "after" would never fire.
    node->runAction(act::sequence({act::call(nullptr), calls.note("after")}));
    stage.h.frames(1);
    EXPECT_TRUE(stage.h.log().contains("empty function"));
    EXPECT_NE(calls.frameOf("after"), -1);
}

TEST(Actions, RelativeActionsComposeWithEachOtherAndWithCode) {
    Stage stage;

    Node* both = stage.add();
    // Both moves work on the position at once; if one wrote back a position of its own, the
    // other's share would be lost.
    both->runAction(act::moveBy(1, {100, 0}));
    both->runAction(act::moveBy(1, {0, 50}));

    // Code moves and scales the node halfway; the actions keep their own change on top.
    Node* pushed = stage.add();
    pushed->runAction(act::moveBy(1, {60, 0}));
    pushed->runAction(act::scaleBy(1, 2));
    pushed->runAction(act::rotateBy(1, 90));

    // Halfway the pushed node stands at x 30, scale 1.5 and rotation 45; the lines below take it
    // to x 1030, scale 4.5 and rotation 0.
    stage.h.frames(30);
    pushed->setPosition(pushed->getPosition() + Vec2(1000, 0));
    pushed->setScale(pushed->getScaleX() * 3);
    pushed->setRotation(pushed->getRotation() - 45);
    stage.h.frames(30);

    EXPECT_NEAR(both->getPositionX(), 100, 1e-3);
    EXPECT_NEAR(both->getPositionY(), 50, 1e-3);
    // The second half adds 30 to 1030. A move that set start plus share would forget the push and
    // end at 60.
    EXPECT_NEAR(pushed->getPositionX(), 1060, 1e-3);
    // Scale goes by factor: 4.5 * 2 / 1.5 = 6. Adding the remaining 0.5 instead would give 5.
    EXPECT_NEAR(pushed->getScaleX(), 6, 1e-4);
    EXPECT_NEAR(pushed->getRotation(), 45, 1e-3);

    // A recoil, there and back at once in two spawns, lands where it began.
    Node* hand = stage.add();
    hand->setPosition(300, 200);
    // These amounts have no exact binary form, so rounding that did not cancel on the way back
    // would add up.
    const float dx = 17.3f, dy = -18.9f, a = 5.7f;
    hand->runAction(act::sequence({act::spawn({act::rotateBy(0.05f, a), act::moveBy(0.05f, {dx, dy})}),
                                   act::spawn({act::rotateBy(0.05f, -a), act::moveBy(0.05f, {-dx, -dy})})}));
    stage.h.frames(3);
    EXPECT_NEAR(hand->getRotation(), a, 1e-4);
    stage.h.frames(3);
    EXPECT_NEAR(hand->getPositionX(), 300, 1e-3);
    EXPECT_NEAR(hand->getPositionY(), 200, 1e-3);
    EXPECT_NEAR(hand->getRotation(), 0, 1e-4);
}

TEST(Actions, AnEndlessPulseOfFactorsThatCancelKeepsItsSize) {
    // Scale by 0.8 with cubic-in, then by 1.25 with cubic-out, 1.6 s a cycle, for ever.
    Stage stage;
    Node* badge = stage.add();
    badge->setScale(1.5f);
    badge->runAction(
        act::repeatForever(act::sequence({act::ease(Ease::kCubicIn, act::scaleBy(0.8f, 0.8f)),
                                          act::ease(Ease::kCubicOut, act::scaleBy(0.8f, 1.25f))})));
    // 48 frames are 0.8 s, the whole of the first step: 1.5 * 0.8 = 1.2.
    stage.h.frames(48);
    EXPECT_NEAR(badge->getScaleX(), 1.2f, 1e-5);
    // The first 48 frames finish the opening cycle, then 20 more cycles of 96 follow. As 0.8 *
    // 1.25 = 1, the size must be back at 1.5 without drift from pass to pass.
    stage.h.frames(48 + 96 * 20);
    EXPECT_NEAR(badge->getScaleX(), 1.5f, 1e-4);
}

TEST(Actions, BlinkFlipsVisibilityAndGivesItBack) {
    // blink(1, 2): slices of 0.5 s, each flipped for its first half.
    const struct {
        bool visible;
        int stopAfter;  // frames; 0: runs to its end
        // Pairs of a frame and whether the node then shows the opposite of its starting
        // visibility. Frame 6 is 0.1 s, in the flipped half of the first slice; frame 18 is 0.3 s,
        // in its plain half; frame 36 is 0.6 s, flipped again.
        std::vector<std::pair<int, bool>> flippedAt;
    } cases[] = {
        {true, 0, {{6, true}, {18, false}, {36, true}, {54, false}, {60, false}, {70, false}}},
        {false, 0, {{6, true}, {18, false}, {36, true}, {60, false}}},
        {true, 6, {{6, true}}},
        {false, 36, {{36, true}}},
    };
    for (const auto& c : cases) {
        Stage stage;
        Node* node = stage.add();
        node->setVisible(c.visible);
        node->runAction(act::blink(1, 2));
        int at = 0;
        for (const auto& [frame, flipped] : c.flippedAt) {
            // The table counts frames from the start, so only the difference from the last check
            // is stepped.
            stage.h.frames(frame - at);
            at = frame;
            // Comparing the two bools with != turns the starting visibility round exactly when
            // flipped is set.
            EXPECT_EQ(node->isVisible(), c.visible != flipped)
                << "visible " << c.visible << " frame " << frame;
        }
        // The stop comes right after the last pair checked, so a case with stopAfter set ends its
        // list on that frame. Both such cases stop while flipped, where there is something to give
        // back.
        if (c.stopAfter > 0) {
            node->stopAllActions();
        }
        EXPECT_EQ(node->isVisible(), c.visible)
            << "restored, visible " << c.visible << " stop " << c.stopAfter;
    }
}

// Three frames of a sheet and a sprite that shows another picture of its own.
struct Frames {
    RefPtr<SpriteFrame> own = SpriteFrame::create("own.png", {0, 0, 8, 8});
    std::vector<SpriteFrame*> list = {SpriteFrame::create("a.png", {0, 0, 10, 10}),
                                      SpriteFrame::create("b.png", {0, 0, 20, 20}),
                                      SpriteFrame::create("c.png", {0, 0, 30, 30})};
    // Compares frames by address, not by name: -1 is the sprite's own picture, -2 one that is
    // neither its own nor in the list.
    int indexOf(const Sprite* sprite) const {
        for (size_t i = 0; i < list.size(); ++i) {
            if (sprite->getSpriteFrame() == list[i]) {
                return static_cast<int>(i);
            }
        }
        return sprite->getSpriteFrame() == own.get() ? -1 : -2;
    }
};

TEST(Actions, AnimateShowsEachFrameFromItsTimeAndKeepsOrRestoresTheLast) {
    const struct {
        const char* name;
        int loops;
        bool restore;
        // At 0.1 s a picture, changes fall on frames 6 and 12 and a loop ends on frame 18. Twice
        // through, frame 18 shows picture 0 again and frame 24 picture 1.
        std::vector<std::pair<int, int>> frameAt;  // (frames stepped, frame index; -1 own picture)
    } cases[] = {
        {"once, last frame stays", 1, false, {{0, 0}, {5, 0}, {6, 1}, {11, 1}, {12, 2}, {18, 2}, {30, 2}}},
        {"once, own picture back", 1, true, {{0, 0}, {12, 2}, {17, 2}, {18, -1}}},
        {"twice", 2, false, {{17, 2}, {18, 0}, {24, 1}, {36, 2}, {40, 2}}},
    };
    for (const auto& c : cases) {
        Stage stage;
        Frames frames;
        Animation* animation = Animation::create(frames.list, 0.1f, c.loops);
        animation->setRestoreOriginalFrame(c.restore);
        Sprite* sprite = stage.add(Sprite::createWithSpriteFrame(frames.own.get()));
        sprite->runAction(act::animate(animation));
        int at = 0;
        for (const auto& [frame, index] : c.frameAt) {
            // The first check of the "once, last frame stays" case steps 0 frames: picture 0 must
            // show as soon as the action is run.
            stage.h.frames(frame - at);
            at = frame;
            EXPECT_EQ(frames.indexOf(sprite), index) << c.name << " after " << frame << " frames";
        }
    }
}

TEST(Actions, AnimateAtTwelveFramesASecondKeepsToTheFrameClock) {
    // 1/12 s a picture at 60 frames a second: picture i shows from frame 5 * i, for all 36.
    Stage stage;
    std::vector<SpriteFrame*> list;
    for (int i = 0; i < 36; ++i) {
        // The frames share one file name but are separate objects, and the checks below tell them
        // apart by address.
        list.push_back(SpriteFrame::create("enemy.png", {static_cast<float>(i), 0, 4, 4}));
    }
    Sprite* enemy = stage.add(Sprite::create());
    enemy->runAction(act::animate(Animation::create(list, 1.0f / 12)));
    // Looks at picture i on frame 5 * i and, for all but the last, again on 5 * i + 4, its last
    // frame, so a change one frame early or late is caught.
    for (int i = 0; i < 36; ++i) {
        EXPECT_EQ(enemy->getSpriteFrame(), list[i]) << "picture " << i;
        stage.h.frames(i == 35 ? 1 : 4);
        EXPECT_EQ(enemy->getSpriteFrame(), list[i]) << "picture " << i << " still";
        stage.h.frames(i == 35 ? 0 : 1);
    }
    // This runs to frame 186, past the end at 180, where the last picture must stay.
    stage.h.frames(10);
    EXPECT_EQ(enemy->getSpriteFrame(), list[35]);
}

TEST(Actions, AnimateOnANodeThatIsNotASpriteLogsAndKeepsItsTime) {
    Stage stage;
    Frames frames;
    Calls calls{stage};
    Node* node = stage.add();
    const int start = stage.frame();
    // With a null in place of the animation the whole sequence would be refused; the call firing
    // on frame 18 shows that the action was made and took its full time.
    node->runAction(act::sequence({act::animate(Animation::create(frames.list, 0.1f)), calls.note("done")}));
    // 40 frames leave room beyond the 18 expected, so a late call would still be recorded.
    stage.h.frames(40);
    EXPECT_TRUE(stage.h.log().contains("not a sprite"));
    EXPECT_EQ(calls.frameOf("done") - start, 18);  // three pictures of 0.1 s
}

}  // namespace
}  // namespace ke
