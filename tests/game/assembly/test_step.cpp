// One assembly step: which nodes are parts, how a part follows the finger, when a drop fits (the
// widened boxes, touching counts), what a fitted or missed part does, and when the step reports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "engine/ui/timeline.h"
#include "tests/game/assembly/assembly_fixture.h"
#include "tests/game/widgets/pack_fixture.h"

using ::testing::ElementsAre;

namespace {

// Shows one AssembleLayer at a time, without the workbench around it. A test writes a scene file,
// puts it on the screen through showStep and moves the finger; owner.reports then holds the
// harness time of each report the step made, so both the number of reports and their moment can be
// checked.
class StepTest : public AssemblyFixture {
  protected:
    // part_a from (200, 150) to (300, 500), part_b from (700, 150) to (800, 500), and a short
    // "leaving" (6 frames).
    AssembleLayer* showTwoParts() {
        // The last two numbers are the frames of "entering" and "leaving"; 6 frames are 0.1 s. The
        // parts and their outlines stand 500 points apart, so handling one part cannot touch the
        // other.
        return showStep(writeFile("two.csb", stepText({part("part_a", {200, 150}, {300, 500}),
                                                       part("part_b", {700, 150}, {800, 500})},
                                                      30, 6)));
    }
};

// The two effects tell a take from a fit: a touch that takes a part plays the first, a drop that
// fits plays the second. Counting them shows what the step made of a gesture.
constexpr const char* kPickUp = "sound/sound08.wav";
constexpr const char* kFitted = "sound/sound22.wav";

// Names the parts that are still loose, in the order the step found them. A fitted part is gone
// from this list at the drop, half a second before its node leaves the scene.
std::vector<std::string> partNames(const AssembleLayer* layer) {
    std::vector<std::string> names;
    for (const ke::RefPtr<ke::Sprite>& part : layer->getParts()) {
        names.push_back(part->getName());
    }
    return names;
}

TEST_F(StepTest, OnlySpritesNamedPartAndLettersOrDigitsAtAnyDepthAreParts) {
    // Each name tests one side of the rule: part_B7 lies two holders deep and counts, part_ghost
    // is no sprite, part_a_b goes on after a second underscore, part_ has nothing after the
    // prefix, and xpart_c does not begin with it.
    const std::string file =
        writeFile("names.csb",
                  "<scene><node name=\"root\" width=\"1024\" height=\"768\">"
                  "<node name=\"node_dest\"><sprite name=\"part_a_dest\" file=\"promoting.png\"/>"
                  "<sprite name=\"part_ghost_dest\" file=\"promoting.png\"/></node>"
                  "<sprite name=\"part_a\" file=\"promoting.png\" x=\"100\" y=\"100\"/>"
                  "<node name=\"holder\"><node name=\"deeper\">"
                  "<sprite name=\"part_B7\" file=\"promoting.png\"/></node></node>"
                  "<node name=\"part_ghost\"/>"
                  "<sprite name=\"part_a_b\" file=\"promoting.png\"/>"
                  "<sprite name=\"part_\" file=\"promoting.png\"/>"
                  "<sprite name=\"xpart_c\" file=\"promoting.png\"/>"
                  "</node></scene>");
    AssembleLayer* layer = showStep(file);
    ASSERT_NE(layer, nullptr);
    EXPECT_THAT(partNames(layer), ElementsAre("part_a", "part_B7"));
    // Outlines of loose parts are faint; the outline of the node that is no sprite is left alone.
    EXPECT_EQ(layer->getTargetPart("part_a")->getOpacity(), AssembleLayer::kLooseOutlineOpacity);
    EXPECT_EQ(layer->getTargetPart("part_ghost")->getOpacity(), 255);
    // A node that has a part's name but is no sprite is told of in the log, not passed over in
    // silence.
    EXPECT_TRUE(harness.log().contains("part_ghost"));
    // part_B7 has no outline in node_dest. It is listed as a part all the same, and asking for its
    // outline gives null.
    EXPECT_EQ(layer->getTargetPart("part_B7"), nullptr);
}

TEST_F(StepTest, APartFollowsTheFingerFromWhereItWasTakenAndItsOutlineLightsWhileHeld) {
    for (const float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        const std::string file =
            writeFile("follow.csb", stepText({part("part_a", {300, 300}, {800, 600}, scale)}));
        AssembleLayer* layer = showStep(file);
        ASSERT_NE(layer, nullptr);
        ke::Node* part = layer->getParts().front().get();
        ke::Node* outline = layer->getTargetPart("part_a");
        // Off the part's centre on purpose, since a grab at the centre could not show a jump. The
        // offset shrinks with the part to stay on its picture: (330, 280) at full size, (315, 290)
        // at half size.
        const ke::Vec2 grab(300 + 30 * scale, 300 - 20 * scale);

        harness.press(grab);
        EXPECT_EQ(layer->getSelected(), part);
        EXPECT_EQ(outline->getOpacity(), AssembleLayer::kLitOutlineOpacity);
        harness.frames(1);
        EXPECT_EQ(part->getPosition(), ke::Vec2(300, 300)) << "the part jumped on being taken";
        // The finger goes 100 right and 50 up, so the part must go from (300, 300) to (400, 350)
        // at either scale. An offset mixed up with the part's own scale would show here.
        harness.move(grab + ke::Vec2(100, 50));
        EXPECT_NEAR(part->getPositionX(), 400, 1e-3);
        EXPECT_NEAR(part->getPositionY(), 350, 1e-3);

        // Dropped far from its outline it stays where it fell and the outline goes faint again.
        harness.release(grab + ke::Vec2(100, 50));
        // Longer than the 0.5 s that a fit or a slide back takes, so a late move of the part would
        // be seen.
        harness.seconds(1);
        EXPECT_EQ(part->getParent(), layer->getSceneRoot());
        EXPECT_NEAR(part->getPositionX(), 400, 1e-3);
        EXPECT_EQ(outline->getOpacity(), AssembleLayer::kLooseOutlineOpacity);
        EXPECT_THAT(partNames(layer), ElementsAre("part_a"));
        EXPECT_EQ(countEffect(kPickUp), 1);
        EXPECT_EQ(countEffect(kFitted), 0);
        // The owner and the audio record outlive the pass, so they are emptied for the counts of
        // the next scale to start from zero.
        owner.reports.clear();
        audio->clearCalls();
    }
}

// Parts and outlines are 140 points square; the part is dropped with its outline `gap` points from
// the outline's, to the left or below. Each box is widened by 5 points, so 10 points still touch.
TEST_F(StepTest, AFingerTakenAwayByTheSystemLeavesThePartLooseWhereItWasAndItsOutlineFaint) {
    const std::string file = writeFile("cancel.csb", stepText({part("part_a", {300, 300}, {500, 300})}));
    AssembleLayer* layer = showStep(file);
    ASSERT_NE(layer, nullptr);
    harness.press({300, 300});
    // At (480, 300) the part is 20 points short of its outline and the boxes overlap widely, so a
    // release here would fit. That makes the cancel the only reason for the part to stay loose.
    harness.move({480, 300});  // over its outline, but not let go there
    harness.cancel({480, 300});
    harness.seconds(1);
    EXPECT_EQ(layer->getSelected(), nullptr);
    EXPECT_EQ(layer->getTargetPart("part_a")->getOpacity(), AssembleLayer::kLooseOutlineOpacity);
    ASSERT_EQ(layer->getParts().size(), 1u);
    // A cancel is not judged as a drop at all: the part neither fits nor slides back to (300,
    // 300).
    EXPECT_EQ(layer->getParts().front()->getPosition(), ke::Vec2(480, 300));
    drag({480, 300}, {500, 300});
    EXPECT_TRUE(layer->getParts().empty()) << "it can be taken again and put in";
}

// A drop that misses by little (up to 60 points between the widened boxes) slides the part back
// to its place in the tray; one farther off leaves it where it fell.
TEST_F(StepTest, ADropFitsWhenTheWidenedBoxesOverlapOrTouchAndANearMissSlidesBack) {
    const ke::Vec2 trayAt(200, 150);
    const ke::Vec2 outlineAt(600, 400);
    enum Outcome { kFits, kSlidesBack, kStays };
    // The boxes are 140 points wide, so centres 150 apart leave a gap of 10, which the two
    // widenings of 5 just close: a fit. At 151 the widened boxes are 1 point apart and the part
    // slides back. The 60 points of a near miss count from the widened boxes: 150 + 60 = 210 still
    // slides back, 211 stays. The corner case is 150 off on both axes, so the boxes meet in one
    // point.
    const struct {
        const char* what;
        ke::Vec2 dropAt;
        Outcome outcome;
    } cases[] = {
        {"on its outline", outlineAt, kFits},
        {"overlapping by a little", outlineAt - ke::Vec2(130, 0), kFits},
        {"10 points to the left", outlineAt - ke::Vec2(150, 0), kFits},
        {"11 points to the left", outlineAt - ke::Vec2(151, 0), kSlidesBack},
        {"10 points below", outlineAt - ke::Vec2(0, 150), kFits},
        {"11 points below", outlineAt - ke::Vec2(0, 151), kSlidesBack},
        {"10 points off each way, corners touching", outlineAt - ke::Vec2(150, 150), kFits},
        {"60 points above", outlineAt + ke::Vec2(0, 210), kSlidesBack},
        {"61 points above", outlineAt + ke::Vec2(0, 211), kStays},
        {"far off to the right", outlineAt + ke::Vec2(350, -100), kStays},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = writeFile("drop.csb", stepText({part("part_a", trayAt, outlineAt)}));
        AssembleLayer* layer = showStep(file);
        ASSERT_NE(layer, nullptr);
        // Held by a RefPtr because the step takes a fitted part out of the scene, and its parent
        // is still read after that.
        ke::RefPtr<ke::Node> part = layer->getParts().front().get();
        ke::Node* outline = layer->getTargetPart("part_a");
        drag(trayAt, c.dropAt);

        const bool fits = c.outcome == kFits;
        // Read before the half second passes: the loose list, the outline and the sound are
        // settled by the drop itself, not by the end of the animation.
        EXPECT_EQ(layer->getParts().empty(), fits);
        EXPECT_EQ(outline->getOpacity(),
                  fits ? AssembleLayer::kLitOutlineOpacity : AssembleLayer::kLooseOutlineOpacity);
        EXPECT_EQ(countEffect(kFitted), fits ? 1 : 0);
        if (c.outcome == kSlidesBack) {
            // Partway through the slide the part must be at neither end, which tells a slide from
            // a jump to the tray.
            harness.seconds(0.1);
            const ke::Vec2 onTheWay = part->getPosition();
            EXPECT_NE(onTheWay, c.dropAt) << "the slide shows at once";
            EXPECT_NE(onTheWay, trayAt);
        }
        // The extra frame lets an action of 0.5 s finish when its end falls between two frames.
        harness.seconds(0.5 + kFrame);
        switch (c.outcome) {
            case kFits:
                EXPECT_EQ(part->getParent(), nullptr) << "a fitted part vanishes after its 0.5 s";
                break;
            case kSlidesBack:
                EXPECT_EQ(part->getPosition(), trayAt) << "a near miss goes back to the tray";
                break;
            case kStays:
                EXPECT_EQ(part->getPosition(), c.dropAt) << "a part put down far off stays where it fell";
                break;
        }
        audio->clearCalls();
    }
}

TEST_F(StepTest, AFittedPartPopsShrinksOntoItsOutlineAndCanNoLongerBeTaken) {
    const std::string file =
        writeFile("pop.csb",
                  stepText({part("part_a", {200, 150}, {600, 400}), part("part_b", {800, 150}, {900, 600})}));
    AssembleLayer* layer = showStep(file);
    ASSERT_NE(layer, nullptr);
    ke::RefPtr<ke::Node> part = partNamed(layer, "part_a");
    // Dropped 20 points left of its outline and 10 below, near enough to fit but far enough for
    // the slide onto the outline to be measured. The checks then follow the part through its half
    // second: about double size at 0.2 s, smaller than its own size and on the outline at 0.4 s,
    // out of the scene at 0.5 s.
    drag({200, 150}, {580, 390});
    EXPECT_THAT(partNames(layer), ElementsAre("part_b"));
    harness.seconds(0.2);
    EXPECT_NEAR(part->getScaleX(), 2.0f, 0.1f);
    // A touch where the vanishing part is picks up nothing.
    harness.press({580, 390});
    // The vanishing part is still drawn under the finger here, but it has left the loose list, so
    // it cannot be taken a second time.
    EXPECT_EQ(layer->getSelected(), nullptr);
    harness.release({580, 390});
    harness.seconds(0.2 + kFrame);
    EXPECT_LT(part->getScaleX(), 1.0f);
    EXPECT_NEAR(part->getPositionX(), 600, 1e-2) << "it slides onto its outline in 0.2 s";
    EXPECT_NEAR(part->getPositionY(), 400, 1e-2);
    harness.seconds(0.1 + kFrame);
    EXPECT_EQ(part->getParent(), nullptr);
    EXPECT_TRUE(owner.reports.empty()) << "a part is still loose";
}

TEST_F(StepTest, UnderTwoOverlappingPartsTheFingerTakesTheOneFoundFirst) {
    for (const bool aFirst : {true, false}) {
        SCOPED_TRACE(aFirst ? "part_a first in the file" : "part_b first in the file");
        const PartSpec a = part("part_a", {300, 300}, {800, 600});
        const PartSpec b = part("part_b", {330, 300}, {500, 600});
        const std::string file =
            writeFile("overlap.csb", stepText(aFirst ? std::vector{a, b} : std::vector{b, a}));
        AssembleLayer* layer = showStep(file);
        ASSERT_NE(layer, nullptr);
        // With 140-point boxes part_a covers x from 230 to 370 and part_b from 260 to 400. The
        // touch at 315 lies in both, 15 points from either centre, so nearness cannot decide and
        // only the order in the file is left.
        harness.press({315, 300});
        ASSERT_NE(layer->getSelected(), nullptr);
        EXPECT_EQ(layer->getSelected()->getName(), aFirst ? "part_a" : "part_b");
        harness.release({315, 300});
    }
}

TEST_F(StepTest, ATouchOutsideEveryPartIsLeftForWhatLiesBeneath) {
    const std::string file = writeFile("beneath.csb", stepText({part("part_a", {300, 300}, {800, 600})}));
    // The scene is built by hand because something must lie under the step. GameBelow is added
    // first, and a touch gets to it only when the step does not claim it.
    ke::Scene* scene = ke::Scene::create();
    GameBelow* beneath = GameBelow::create();  // counts the touches that reach it
    scene->addChild(beneath);
    AssembleLayer* layer = AssembleLayer::create(file.c_str(), &owner);
    scene->addChild(layer);
    harness.run(scene);
    harness.frames(1);

    // The box reaches 70 + 5 = 75 points from the centre. At 376 the touch passes through and is
    // counted beneath; at 375 the edge still belongs to the part, so the count stays at 1 and the
    // pick-up sound plays once.
    harness.tap({300 + 70 + 6, 300});  // one point beyond the widened box
    EXPECT_EQ(beneath->touches, 1);
    harness.tap({300 + 70 + 5, 300});  // on its edge
    EXPECT_EQ(beneath->touches, 1);
    EXPECT_EQ(countEffect(kPickUp), 1);
}

TEST_F(StepTest, APartWithoutAnOutlineCanBeMovedButNeverFitsSoTheStepNeverEnds) {
    const std::string file = writeFile("lonely.csb", stepText({partWithoutOutline("part_a", {300, 300})}));
    AssembleLayer* layer = showStep(file);
    ASSERT_NE(layer, nullptr);
    drag({300, 300}, {500, 500});
    harness.seconds(2);
    // Without an outline there is no near miss either: the part stays at the drop and does not
    // slide back to (300, 300).
    EXPECT_EQ(layer->getParts().front()->getPosition(), ke::Vec2(500, 500));
    EXPECT_TRUE(owner.reports.empty());
}

TEST_F(StepTest, ASinglePartStepPlaysLeavingAfterTheHalfSecondFitAndThenReportsOnce) {
    // "entering" 30 frames, "leaving" 30 frames (0.5 s).
    const std::string file = writeFile("single.csb", stepText({part("part_a", {200, 150}, {600, 400})}));
    AssembleLayer* layer = showStep(file);
    ASSERT_NE(layer, nullptr);
    drag({200, 150}, {600, 400});
    const double dropped = harness.time();
    // One frame before the fitted part vanishes. The report may come only after that and the 0.5 s
    // of "leaving", which makes 1.0 s from the drop.
    harness.seconds(0.5 - kFrame);
    EXPECT_TRUE(owner.reports.empty());
    // Far longer than the step needs, so that a second report would have time to show up.
    harness.seconds(3);
    ASSERT_EQ(owner.reports.size(), 1u);
    EXPECT_NEAR(owner.reports[0], dropped + 1.0, 2 * kFrame);
}

TEST_F(StepTest, ThePartsDroppedInQuickSuccessionEndTheStepOnceAfterTheLastHasVanished) {
    // A short "leaving" (6 frames) that ends before the second part has vanished, and an owner that
    // leaves the step on the screen: the step still reports once, after the last part.
    ASSERT_NE(showTwoParts(), nullptr);
    drag({200, 150}, {300, 500});
    // The second part is dropped while the first is still vanishing. From then on the loose list
    // is empty, yet the step must not end when the first part goes at 0.5 s: the second goes at
    // 0.8 s or later.
    harness.seconds(0.3);
    drag({700, 150}, {800, 500});
    const double lastDrop = harness.time();
    harness.seconds(3);
    ASSERT_EQ(owner.reports.size(), 1u);
    // 0.5 s for the last part's fit and 0.1 s for the six frames of "leaving", counted from the
    // last drop and not the first.
    EXPECT_NEAR(owner.reports[0], lastDrop + 0.5 + 0.1, 2 * kFrame);
}

TEST_F(StepTest, APartTakenAgainWhileSlidingBackStaysWithTheFinger) {
    const std::string file = writeFile("again.csb", stepText({part("part_a", {200, 150}, {600, 400})}));
    AssembleLayer* layer = showStep(file);
    ASSERT_NE(layer, nullptr);
    ke::Node* part = layer->getParts().front().get();
    // The centres are 600 - 449 = 151 apart, 1 point more than the widened boxes reach, so this
    // drop starts the slide back that the next touch interrupts.
    drag({200, 150}, {449, 400});  // 11 points short of its outline
    harness.seconds(0.1);
    const ke::Vec2 taken = ke::testing::Harness::centreOf(part);
    harness.press(taken);
    ASSERT_EQ(layer->getSelected(), part);
    // Longer than what was left of the slide. Taking the part has to stop the slide, or the part
    // would reach the tray while the finger still holds it.
    harness.seconds(0.5);
    EXPECT_EQ(ke::testing::Harness::centreOf(part), taken) << "the slide went on under the finger";
    harness.move({600, 400});
    harness.release({600, 400});
    EXPECT_TRUE(layer->getParts().empty());
}

// The shipped steps bring their parts up into the tray in the first 0.5 s; a finger may take one
// on the way.
TEST_F(StepTest, APartTakenWhileTheStepComesInFollowsTheFingerAndItsDropCounts) {
    // With the last argument set, the parts rise from below to their tray places during the 30
    // frames of "entering".
    const std::string file =
        writeFile("rising.csb",
                  stepText({part("part_a", {200, 150}, {600, 450}), part("part_b", {800, 150}, {850, 550})},
                           30, 30, true));
    AssembleLayer* layer = showStep(file);
    ASSERT_NE(layer, nullptr);
    ke::Node* a = partNamed(layer, "part_a");
    ke::Node* b = partNamed(layer, "part_b");
    harness.seconds(0.2);
    ASSERT_LT(a->getPositionY(), 150) << "still coming in";

    // part_a is taken on its way up and carried off; part_b rises on undisturbed.
    const ke::Vec2 grab = ke::testing::Harness::centreOf(a);
    harness.press(grab);
    ASSERT_EQ(layer->getSelected(), a);
    // Lets the timeline run once between the touch and the first move, when it could still write
    // its own position over the held part's.
    harness.frames(1);
    harness.move(grab + ke::Vec2(100, 100));
    // By now 0.6 s have gone by and "entering" is over. Its final position for part_a, (200, 150),
    // must not have reached the held part, while part_b has arrived at its own.
    harness.seconds(0.4);
    EXPECT_EQ(ke::testing::Harness::centreOf(a), grab + ke::Vec2(100, 100)) << "it snapped back to the tray";
    EXPECT_EQ(b->getPosition(), ke::Vec2(800, 150));
    // The part is 300 points left of its outline, 150 beyond the widened boxes, so the drop is no
    // near miss and no slide back may begin.
    harness.release(grab + ke::Vec2(100, 100));
    harness.seconds(0.5);
    EXPECT_EQ(ke::testing::Harness::centreOf(a), grab + ke::Vec2(100, 100)) << "put down, it stays";

    // part_b, taken at once in the next step, fits on its outline before the step has come in.
    const std::string again =
        writeFile("rising.csb",
                  stepText({part("part_a", {200, 150}, {600, 450}), part("part_b", {800, 150}, {850, 550})},
                           30, 30, true));
    layer = showStep(again);
    ASSERT_NE(layer, nullptr);
    b = partNamed(layer, "part_b");
    harness.seconds(0.1);
    drag(ke::testing::Harness::centreOf(b), {850, 550}, 3);
    EXPECT_THAT(partNames(layer), ElementsAre("part_a"));
    // The first half of the test made no fit, so this one sound belongs to part_b's drop.
    EXPECT_EQ(countEffect(kFitted), 1);
}

TEST_F(StepTest, AStepDoesNotEndWhileAPartIsStillLoose) {
    ASSERT_NE(showTwoParts(), nullptr);
    drag({200, 150}, {300, 500});
    harness.seconds(10);  // far beyond the fit and a "leaving"
    EXPECT_TRUE(owner.reports.empty());
    drag({700, 150}, {800, 500});
    // Enough for the last part's 0.5 s and the 0.1 s of "leaving". The ten seconds before brought
    // no report, so the one counted here comes from the second drop.
    harness.seconds(1);
    EXPECT_EQ(owner.reports.size(), 1u);
}

// Parts and outlines may sit in holders of their own size: the drop is judged where they are on
// the screen, not by their numbers in the scene file.
TEST_F(StepTest, ADropIsJudgedOnTheScreenWhenTheOutlinesHolderIsScaled) {
    const std::string file =
        writeFile("scaled.csb",
                  "<scene><node name=\"root\" width=\"1024\" height=\"768\">"
                  "<node name=\"node_dest\" scale=\"0.5\" x=\"100\" y=\"100\">"
                  "<sprite name=\"part_a_dest\" file=\"promoting.png\" x=\"800\" y=\"600\"/></node>"
                  "<sprite name=\"part_a\" file=\"promoting.png\" x=\"200\" y=\"150\" scale=\"0.5\"/>"
                  "</node><timeline><animation name=\"entering\" start=\"0\" end=\"30\"/>"
                  "<animation name=\"leaving\" start=\"30\" end=\"60\"/></timeline></scene>");
    // The outline stands at 100 + 800 / 2, 100 + 600 / 2 on the screen, 70 points square.
    for (const bool onScreenPlace : {false, true}) {
        SCOPED_TRACE(onScreenPlace ? "dropped where the outline shows"
                                   : "dropped at the outline's own numbers");
        AssembleLayer* layer = showStep(file);
        ASSERT_NE(layer, nullptr);
        // Makes sure of the layout first: if the outline stood elsewhere, the two drops below
        // would prove nothing.
        ASSERT_EQ(ke::testing::Harness::centreOf(layer->getTargetPart("part_a")), ke::Vec2(500, 400));
        // Judged by the numbers in the file, (800, 600) would seem a perfect fit, though it is 300
        // points right of and 200 above the outline on the screen. A step that compared file
        // positions would get both passes the wrong way round.
        drag({200, 150}, onScreenPlace ? ke::Vec2(500, 400) : ke::Vec2(800, 600));
        EXPECT_EQ(layer->getParts().empty(), onScreenPlace);
    }
}

TEST_F(StepTest, APartWhosePictureIsMissingIsLeftOutAndTheStepEndsWhenTheShownPartsAreIn) {
    // "shown" lists the parts that should remain loose once those without a picture are left out.
    const struct {
        const char* what;
        std::vector<PartSpec> parts;
        std::vector<std::string> shown;
    } cases[] = {
        {"one of two missing",
         {partWithPicture("part_a", {200, 150}, {300, 500}, "assemble/none.png"),
          part("part_b", {700, 150}, {800, 500})},
         {"part_b"}},
        {"every one missing",
         {partWithPicture("part_a", {200, 150}, {300, 500}, "assemble/none.png"),
          partWithPicture("part_b", {700, 150}, {800, 500}, "assemble/none.png")},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases expect the same line about part_a, so the log is emptied or the first case's
        // line would satisfy the second.
        harness.log().clear();
        owner.reports.clear();
        const std::string file = writeFile("unseen.csb", stepText(c.parts));
        AssembleLayer* layer = showStep(file);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(partNames(layer), c.shown);
        EXPECT_TRUE(
            harness.log().contains("unseen.csb: \"part_a\" has no picture; it is left out of the step"));
        EXPECT_FALSE(layer->getSceneRoot()->getChildByName("part_a")->isVisible());
        // Its place shows as done, and a touch where it would lie takes nothing.
        EXPECT_EQ(layer->getTargetPart("part_a")->getOpacity(), AssembleLayer::kLitOutlineOpacity);
        harness.press({200, 150});
        EXPECT_EQ(layer->getSelected(), nullptr);
        harness.release({200, 150});
        solve(layer);
        harness.seconds(2);
        // With every picture missing there is no loose part to put in and no drop to start the
        // ending, yet the step still has to report exactly once. Otherwise the walk would stop at
        // it.
        EXPECT_EQ(owner.reports.size(), 1u);
    }
}

TEST_F(StepTest, StepsThatCannotEndSaySoAndStillTakeNoHarm) {
    // "line" is text the log must hold. The frame counts of 0 and 0 give the second file no
    // timeline.
    const struct {
        const char* what;
        std::string file;
        const char* line;
    } cases[] = {
        {"a file that is not there", folder() + "/absent.csb", "absent.csb"},
        {"a step without a timeline",
         writeFile("no_timeline.csb", stepText({part("part_a", {200, 150}, {600, 400})}, 0, 0)),
         "no_timeline.csb: no timeline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        harness.log().clear();
        AssembleLayer* layer = showStep(c.file);
        // Even a file that is not there gives a layer and not null; it only has no parts, which is
        // why the drag below is conditional.
        ASSERT_NE(layer, nullptr);
        EXPECT_TRUE(harness.log().contains(c.line));
        if (!layer->getParts().empty()) {
            drag({200, 150}, {600, 400});
        }
        harness.tap({512, 384});
        harness.seconds(2);
        // In the step without a timeline the part is dropped right on its outline, but with no
        // "leaving" to play the end is never reported.
        EXPECT_TRUE(owner.reports.empty());
    }
}

}  // namespace
