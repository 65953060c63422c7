// The pop-up window: its spring-in, the touches it keeps from the screen below, what it reports and
// when, and windows whose scene file is broken.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "game/widgets/ConfirmDelegator.h"
#include "game/widgets/ConfirmNode.h"
#include "game/widgets/TovikButton.h"
#include "tests/game/widgets/pack_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Ties a window to its answers. open() puts this tag on the node, button() looks below it, the
// owner receives it as the first argument of its callback, and the tests remove windows by it. The
// looping tests take each window away before opening the next, so that the tag names one node at a
// time.
constexpr int kWindowTag = 777;
const ke::Vec2 kCentre(512, 384);

struct Answer {
    int window;
    int button;
    double time;
    // Leaves the time out on purpose, so that a test can list expected answers with a time of 0
    // and check the real time separately.
    bool operator==(const Answer& o) const { return window == o.window && button == o.button; }
};

// An owner that writes down every answer and, like the real owners, may take the window away.
class Owner : public ConfirmDelegator {
  public:
    explicit Owner(ke::Node* parent) : parent_(parent) {}
    void callback(int windowTag, int buttonTag) override {
        // The answer is written down before the window may go, stamped with the director's clock
        // so that tests can measure the delay since the finger lifted.
        answers.push_back({windowTag, buttonTag, ke::Director::get().getTime()});
        if (removeOnAnswer) {
            // Removes the window from inside its own report, while the code that called back is
            // still on the stack. This works only if parent_ is the node the window was added to.
            parent_->removeChildByTag(windowTag, true);
        }
    }
    std::vector<Answer> answers;
    bool removeOnAnswer = false;

  private:
    // Not owned. It has to outlive the windows that report here.
    ke::Node* parent_;
};

class ConfirmNodeTest : public ::testing::Test, public PackFixture {
  protected:
    // Expects a node even for a file that is missing or malformed. The tag and position are set
    // before the node joins the scene, so the first frame already sees them.
    ConfirmNode* open(const char* file, ConfirmDelegator* owner) {
        ConfirmNode* node = ConfirmNode::createConfirmNode(file, owner);
        EXPECT_NE(node, nullptr);
        node->setTag(kWindowTag);
        node->setPosition(kCentre);
        scene->addChild(node);
        return node;
    }
    // Searches by a path of tags, first the window (#777), then the button inside it. The result
    // is null when there is no such node or when it is not a TovikButton, which the broken-window
    // test uses to see which buttons were placed.
    TovikButton* button(int tag) const {
        return dynamic_cast<TovikButton*>(
            harness.find("#" + std::to_string(kWindowTag) + "/#" + std::to_string(tag)));
    }
    // Presses a button's centre, lets it grow, lifts the finger; returns when the finger lifted.
    double tapButton(int tag) {
        TovikButton* target = button(tag);
        EXPECT_NE(target, nullptr);
        // Measured once, before the press makes the button grow, and used for both press and
        // release.
        const ke::Vec2 at = ke::testing::Harness::centreOf(target);
        harness.press(at);
        // Two frames are less than the 0.1 s the growth takes, so the finger lifts while the
        // button is still growing.
        harness.frames(2);
        harness.release(at);
        return harness.time();
    }

    // Bases are constructed before members, so PackFixture has already set scene when it is passed
    // on here.
    Owner owner{scene};
};

constexpr const char* kWindowFiles[] = {"node_window_rate.csb", "node_window_more_guns.csb",
                                        "node_window_battle.csb"};

TEST_F(ConfirmNodeTest, SpringsInFromATenthOvershootingBeforeItSettlesAfterFourTenthsOfASecond) {
    ConfirmNode* node = open("node_window_rate.csb", &owner);
    ke::Node* window = node->getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FLOAT_EQ(window->getScale(), 0.1f);
    float largest = 0;
    // The fixture has run one frame, so the window opens at 1/60 s and the loop covers the 0.4 s
    // after that, 24 frames. The 1e-6 keeps rounding from adding a 25th.
    while (harness.time() < 1.0 / 60 + 0.4 - 1e-6) {
        harness.frames(1);
        largest = std::max(largest, window->getScale());
        // The comparison is exact, so the scale may cross 1 between two frames on its way to the
        // overshoot. The check stops 0.05 s early to leave the last frames free to settle.
        if (harness.time() < 1.0 / 60 + 0.35) {
            EXPECT_NE(window->getScale(), 1.0f) << "settled early at " << harness.time();
        }
    }
    EXPECT_GT(largest, 1.0f);
    // Half a second more shows that the window stays at its full size.
    harness.frames(30);
    EXPECT_FLOAT_EQ(window->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(node->getScale(), 1.0f) << "the owner's scale of the node is its own";
}

TEST_F(ConfirmNodeTest, EachShippedWindowReportsItsTagAndTheButtonsOnce0point1SecondAfterTheFingerLifts) {
    for (const char* file : kWindowFiles) {
        for (const int buttonTag : {ConfirmNode::kGoTag, ConfirmNode::kCloseTag}) {
            SCOPED_TRACE(std::string(file) + " button " + std::to_string(buttonTag));
            // Each round must start with an empty log, or lines from the round before would count
            // against this file.
            harness.log().clear();
            ConfirmNode* node = open(file, &owner);
            EXPECT_THAT(logLines(), IsEmpty()) << "the shipped file loads cleanly";
            // Each button shows its own picture: go a go, close a cross.
            ASSERT_NE(button(buttonTag), nullptr);
            EXPECT_EQ(button(buttonTag)->getSpriteFrame(),
                      ke::SpriteFrameCache::get().getSpriteFrameByName(
                          buttonTag == ConfirmNode::kGoTag ? "ui/btn_go.png" : "ui/btn_x.png"));
            // Longer than the 0.4 s spring-in, so the button is at its final place and size when
            // tapButton() measures its centre.
            harness.seconds(0.5);
            owner.answers.clear();
            const double lifted = tapButton(buttonTag);
            // Five frames are about 0.083 s, just short of the 0.1 s delay. The ten after them
            // bring the total to 0.25 s, long enough for a second, unwanted report to show up.
            harness.frames(5);
            EXPECT_THAT(owner.answers, IsEmpty()) << "reported before the release animation ended";
            harness.frames(10);
            ASSERT_THAT(owner.answers, ElementsAre(Answer{kWindowTag, buttonTag, 0}));
            // A report can only come on a frame, so it may be off by up to one frame.
            EXPECT_NEAR(owner.answers[0].time, lifted + 0.1, PackFixture::kFrame + 1e-6);
            EXPECT_EQ(node->getParent(), scene) << "the window never removes itself";
            // The next round opens another window under the same tag, so this one has to go first.
            scene->removeChild(node);
        }
    }
}

TEST_F(ConfirmNodeTest, SwallowsEveryTouchOutsideItsButtonsEvenOnAButtonOfTheScreenBelow) {
    // One button of the screen below lies under the window's panel, one far outside the window.
    game->addButton({400, 300});
    game->addButton({100, 700});
    open("node_window_battle.csb", &owner);
    harness.seconds(0.5);
    // In order: the covered button under the panel, the button outside the window, an empty
    // corner, and the middle of the panel.
    for (const ke::Vec2& at : {ke::Vec2(400, 300), ke::Vec2(100, 700), ke::Vec2(1000, 20), kCentre}) {
        harness.tap(at);
        // 0.2 s is past the report delay, so a tap that leaked through to a button below would
        // have been counted by now.
        harness.frames(12);
    }
    EXPECT_EQ(game->touches, 0);
    EXPECT_EQ(game->buttonTaps, 0);
    EXPECT_THAT(owner.answers, IsEmpty());
    // Its own buttons still answer.
    tapButton(ConfirmNode::kCloseTag);
    harness.frames(12);
    EXPECT_THAT(owner.answers, ElementsAre(Answer{kWindowTag, ConfirmNode::kCloseTag, 0}));
}

TEST_F(ConfirmNodeTest, AnOwnerThatRemovesTheWindowInItsAnswerGetsOneAnswerAndTheScreenBelowItsTouchesBack) {
    owner.removeOnAnswer = true;
    open("node_window_rate.csb", &owner);
    harness.seconds(0.5);
    tapButton(ConfirmNode::kGoTag);
    // Half a second after the lift, enough for a second answer to arrive if the removal had not
    // ended the reporting.
    harness.frames(30);
    EXPECT_THAT(owner.answers, ElementsAre(Answer{kWindowTag, ConfirmNode::kGoTag, 0}));
    EXPECT_EQ(scene->getChildByTag(kWindowTag), nullptr);
    harness.tap(kCentre);
    EXPECT_EQ(game->touches, 1);
}

TEST_F(ConfirmNodeTest, WithoutAnOwnerItsButtonsStillAnimateAndClickButNothingIsReported) {
    open("node_window_more_guns.csb", nullptr);
    harness.seconds(0.5);
    TovikButton* go = button(ConfirmNode::kGoTag);
    ASSERT_NE(go, nullptr);
    harness.press(ke::testing::Harness::centreOf(go));
    harness.frames(10);
    EXPECT_FLOAT_EQ(go->getScale(), 1.1f);
    harness.release(ke::testing::Harness::centreOf(go));
    harness.frames(10);
    EXPECT_FLOAT_EQ(go->getScale(), 1.0f);
    EXPECT_THAT(audioCalls(), testing::Contains(HasSubstr("sound/sound01.mp3")));
    // The window blocks the screen below even when nobody listens to it.
    EXPECT_EQ(game->touches, 0);
}

// A window file that lacks one holder or both: the window still shows and blocks, with the buttons
// it can place, and the engine's log names the file and what is missing.
struct BrokenWindow {
    const char* name;
    const char* holders;  // the holder elements the file has
    bool hasGo;
    bool hasClose;
};

// The two flags say which buttons should appear. The last row has both holders, but inside a box,
// and expects neither button: a holder counts only as a direct child of the root.
constexpr BrokenWindow kBrokenWindows[] = {
    {"no go holder", R"(<node name="node_cancel" x="560" y="340"/>)", false, true},
    {"no close holder", R"(<node name="node_go" x="300" y="80"/>)", true, false},
    {"neither holder", "", false, false},
    {"holders one level too deep",
     R"(<node name="box"><node name="node_go"/><node name="node_cancel"/></node>)", false, false},
};

TEST_F(ConfirmNodeTest, AWindowFileWithoutAHolderGoesWithoutThatButtonAndSaysSo) {
    for (const BrokenWindow& broken : kBrokenWindows) {
        SCOPED_TRACE(broken.name);
        // Each round overwrites the same file in the test's copy of the resources, placing the
        // row's holders beside the panel under the root.
        writeResource("node_window_rate.csb",
                      std::string(R"(<?xml version="1.0"?><scene>)") +
                          R"(<node name="root" width="600" height="380" anchor="0.5,0.5">)" +
                          R"(<layout name="panel" width="600" height="380"/>)" + broken.holders +
                          "</node></scene>");
        harness.log().clear();
        ConfirmNode* node = open("node_window_rate.csb", &owner);
        harness.seconds(0.5);
        EXPECT_EQ(button(ConfirmNode::kGoTag) != nullptr, broken.hasGo);
        EXPECT_EQ(button(ConfirmNode::kCloseTag) != nullptr, broken.hasClose);
        const std::vector<std::string> lines = logLines();
        // Counts lines that name both the file and the holder. The quotes around the holder make
        // the whole name match. One line is expected for a missing holder and none for one that is
        // there.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("node_window_rate.csb") != std::string::npos &&
                                           l.find("\"node_go\"") != std::string::npos;
                                }),
                  broken.hasGo ? 0 : 1);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) {
                                    return l.find("node_window_rate.csb") != std::string::npos &&
                                           l.find("\"node_cancel\"") != std::string::npos;
                                }),
                  broken.hasClose ? 0 : 1);
        // It still keeps the screen below from being touched.
        harness.tap(kCentre);
        EXPECT_EQ(game->touches, 0);
        scene->removeChild(node);
    }
}

TEST_F(ConfirmNodeTest,
       AMissingOrMalformedWindowFileGivesAnEmptyWindowThatBlocksNothingAndCanBeRemovedByTag) {
    const struct {
        const char* name;
        const char* text;  // null: the file is not there
    } cases[] = {{"missing", nullptr}, {"malformed", "<scene><node name=\"root\">"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.text) {
            writeResource("node_window_more_guns.csb", c.text);
        } else {
            removeResource("node_window_more_guns.csb");
        }
        harness.log().clear();
        // The tap in the first round reaches the screen, so without this reset the second round
        // would count 2.
        game->touches = 0;
        ConfirmNode* node = open("node_window_more_guns.csb", &owner);
        EXPECT_EQ(node->getWindow(), nullptr);
        EXPECT_EQ(node->getChildrenCount(), 0u);
        const std::vector<std::string> lines = logLines();
        // An assertion that stops the test, because the next line reads the first entry.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("node_window_more_guns.csb"));
        harness.seconds(0.5);
        harness.tap(kCentre);
        // The opposite of a window that only lacks a holder: with no content loaded, the touch
        // goes through to the screen.
        EXPECT_EQ(game->touches, 1);
        scene->removeChildByTag(kWindowTag, true);
        EXPECT_EQ(scene->getChildByTag(kWindowTag), nullptr);
    }
}

}  // namespace
