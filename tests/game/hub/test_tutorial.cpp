// The tutorial overlay: the game's scene file under a skip button, a tap that closes it this time
// only, the skip button that closes it for good, and every touch kept from the game beneath.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/ui/sprite_sheet.h"
#include "game/hub/TutorialLayer.h"
#include "game/services/TovikManager.h"
#include "tests/game/hub/hub_fixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

const ke::Vec2 kAwayFromTheSkipButton(300, 300);

class TutorialTest : public OwnerOnStageTest {
  protected:
    TutorialLayer* addTutorial(const std::string& csb, const std::string& key, int tag) {
        TutorialLayer* layer = TutorialLayer::create(csb, key, owner);
        layer->setTag(tag);
        owner->addChild(layer, 1000);
        return layer;
    }

    // The skip button: the overlay's only button child.
    static TovikButton* skipButton(const TutorialLayer* layer) {
        for (ke::Node* child : layer->getChildren()) {
            if (auto* button = dynamic_cast<TovikButton*>(child)) {
                return button;
            }
        }
        return nullptr;
    }

    bool stored(const char* key) { return TovikManager::getInstance()->getBoolForKey(key, false); }
};

TEST_F(TutorialTest, ShowsTheGamesSceneFileOverADarkScreenWithTheSkipButtonTopRight) {
    harness.log().clear();
    TutorialLayer* layer = addTutorial("minigames/layer_tutorial_mg1.csb", "Tutorial_MG1", 104);
    EXPECT_THAT(logLines(), IsEmpty());
    EXPECT_EQ(layer->getCsbPath(), "minigames/layer_tutorial_mg1.csb");
    EXPECT_EQ(layer->getKey(), "Tutorial_MG1");
    EXPECT_EQ(layer->getTovikDelagator(), owner);
    EXPECT_EQ(layer->getColor(), (ke::Color3B{0, 0, 0}));
    EXPECT_EQ(layer->getOpacity(), 180);
    EXPECT_EQ(layer->getContentSize(), ke::Size(1024, 768));

    // The page, the hand that shows what to tap on it, and the skip button above both.
    ASSERT_EQ(layer->getChildrenCount(), 3u);
    const ke::Node* content = layer->getChildren()[0];
    EXPECT_EQ(layer->getChildren()[1], layer->getHand());
    EXPECT_EQ(content->getAnchorPoint(), ke::Vec2(0.5f, 0.5f));
    EXPECT_EQ(content->getPosition(), ke::Vec2(512, 384));
    const TovikButton* skip = skipButton(layer);
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->getSpriteFrame(),
              ke::SpriteFrameCache::get().getSpriteFrameByName("mg_skip_tutorial.png"));
    EXPECT_EQ(skip->getTag(), ke::Node::kInvalidTag);
    const ke::Rect box = skip->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMaxX(), 1024 - 10);
    EXPECT_FLOAT_EQ(box.getMaxY(), 768 - 10);
}

TEST_F(TutorialTest, EveryGamesTutorialFileLoadsQuietly) {
    for (const char* csb : {"minigames/layer_tutorial_mg1.csb", "minigames/layer_tutorial_mg2.csb",
                            "minigames/layer_tutorial_mg4.csb", "minigames/layer_tutorial_mg5.csb"}) {
        SCOPED_TRACE(csb);
        harness.log().clear();
        TutorialLayer* layer = addTutorial(csb, "Tutorial_MG1", 104);
        EXPECT_THAT(logLines(), IsEmpty());
        EXPECT_NE(skipButton(layer), nullptr);
        owner->removeChild(layer);
    }
}

// Games one and two tag the tutorial 104, games four and five 102.
TEST_F(TutorialTest, ATapAnywhereClosesItThisTimeOnly) {
    const struct {
        const char* csb;
        const char* key;
        int tag;
    } cases[] = {
        {"minigames/layer_tutorial_mg2.csb", "Tutorial_MG2", 104},
        {"minigames/layer_tutorial_mg4.csb", "Tutorial_MG4", 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        owner->reports.clear();
        const ke::RefPtr<TutorialLayer> layer = addTutorial(c.csb, c.key, c.tag);
        harness.press(kAwayFromTheSkipButton);
        EXPECT_THAT(owner->reports, IsEmpty());  // closing waits for the finger to lift
        harness.release(kAwayFromTheSkipButton);
        ASSERT_EQ(owner->reports.size(), 1u);
        EXPECT_EQ(owner->reports[0].tag, c.tag);
        EXPECT_EQ(layer->getParent(), nullptr);
        EXPECT_FALSE(stored(c.key));
        EXPECT_EQ(owner->touches, 0);
    }
}

TEST_F(TutorialTest, TheSkipButtonStoresTheKeyAndClosesItAtTheEndOfItsPress) {
    const ke::RefPtr<TutorialLayer> layer =
        addTutorial("minigames/layer_tutorial_mg5.csb", "Tutorial_MG5", 102);
    const ke::Vec2 onSkip = ke::testing::Harness::centreOf(skipButton(layer.get()));
    harness.press(onSkip);
    harness.frames(3);
    harness.release(onSkip);
    EXPECT_THAT(owner->reports, IsEmpty());  // the button reports at the end of its release
    EXPECT_FALSE(stored("Tutorial_MG5"));
    harness.seconds(0.1);
    ASSERT_EQ(owner->reports.size(), 1u);
    EXPECT_EQ(owner->reports[0].tag, 102);
    EXPECT_TRUE(stored("Tutorial_MG5"));
    EXPECT_FALSE(stored("Tutorial_MG1"));
    EXPECT_EQ(layer->getParent(), nullptr);
    harness.seconds(1);
    EXPECT_EQ(owner->reports.size(), 1u);  // the touch the button took did not close it twice

    restartProcess();
    EXPECT_TRUE(stored("Tutorial_MG5"));
}

TEST_F(TutorialTest, NothingBeneathReactsWhileItIsShown) {
    owner->removeOnReport = false;
    TutorialLayer* layer = addTutorial("minigames/layer_tutorial_mg1.csb", "Tutorial_MG1", 104);
    harness.tap(owner->button->getPosition());
    harness.press({20, 20});
    harness.move({600, 400});
    harness.release({600, 400});
    harness.seconds(0.5);
    EXPECT_EQ(owner->touches, 0);
    EXPECT_EQ(owner->buttonTaps, 0);
    EXPECT_EQ(owner->reports.size(), 2u);  // each of the two taps asked to close it
    EXPECT_EQ(layer->getParent(), owner);
}

TEST_F(TutorialTest, WithoutItsSceneFileItIsADarkOverlayThatStillClosesOnATap) {
    harness.log().clear();
    const ke::RefPtr<TutorialLayer> layer =
        addTutorial("minigames/layer_tutorial_mg9.csb", "Tutorial_MG1", 104);
    EXPECT_THAT(logLines(), ElementsAre(HasSubstr("minigames/layer_tutorial_mg9.csb")));
    EXPECT_EQ(layer->getChildrenCount(), 0u);
    EXPECT_EQ(layer->getOpacity(), 180);
    harness.tap(owner->button->getPosition());
    EXPECT_EQ(owner->buttonTaps, 0);
    ASSERT_EQ(owner->reports.size(), 1u);
    EXPECT_EQ(owner->reports[0].tag, 104);
    EXPECT_FALSE(stored("Tutorial_MG1"));
}

// The hand is a picture: the skip button under it still takes its tap, and a tap on the hand
// anywhere else closes the overlay for this time, as a tap anywhere does.
TEST_F(TutorialTest, TheHandTakesNoTouchFromTheSkipButtonOrTheOverlay) {
    const struct {
        const char* name;
        bool overSkip;
        bool skipped;
    } cases[] = {
        {"the hand over the skip button", true, true},
        {"the hand on its page", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        owner->reports.clear();
        TovikManager::getInstance()->setBoolForKey("Tutorial_MG1", false);
        const ke::RefPtr<TutorialLayer> layer =
            addTutorial("minigames/layer_tutorial_mg1.csb", "Tutorial_MG1", 104);
        ke::Node* hand = layer->getHand();
        ASSERT_NE(hand, nullptr);
        const ke::Vec2 skipAt = ke::testing::Harness::centreOf(skipButton(layer.get()));
        if (c.overSkip) {
            hand->setPosition(skipAt);
        }
        const ke::Vec2 at = c.overSkip ? skipAt : ke::testing::Harness::centreOf(hand);
        ASSERT_TRUE(hand->getBoundingBox().containsPoint(at));
        harness.tap(at);
        harness.seconds(0.2);
        ASSERT_EQ(owner->reports.size(), 1u);
        EXPECT_EQ(owner->reports[0].tag, 104);
        EXPECT_EQ(stored("Tutorial_MG1"), c.skipped);
        EXPECT_EQ(owner->touches, 0);
    }
}

// Tap pages press the hand in and out on their target; the drag page slides it along its path.
TEST_F(TutorialTest, TheHandPressesInAndOutOrSlidesAlongItsPathOnTheGamesClock) {
    TutorialLayer* tap = addTutorial("minigames/layer_tutorial_mg2.csb", "Tutorial_MG2", 104);
    TutorialLayer* drag = addTutorial("minigames/layer_tutorial_mg5.csb", "Tutorial_MG5", 102);
    const ke::Node* tapHand = tap->getHand();
    const ke::Node* dragHand = drag->getHand();
    ASSERT_NE(tapHand, nullptr);
    ASSERT_NE(dragHand, nullptr);
    const ke::Vec2 target = tapHand->getPosition();
    const ke::Node* page = drag->getChildren()[0];
    const ke::Vec2 from = page->convertToWorldSpace(page->getChildByName("node_drag_from")->getPosition());
    const ke::Vec2 to = page->convertToWorldSpace(page->getChildByName("node_drag_to")->getPosition());

    // Each moment is in the middle of a step, a few frames' motion away from its ends; a scale of
    // 0 is not looked at (the tap is between its steps then).
    const struct {
        double at;  // seconds since the overlay came up
        float tapScale;
        float dragScale;
        float alongPath;  // 0 at the drag's start, 1 at its end
        int dragOpacity;
    } moments[] = {
        {0.25, 0.8f, 0.8f, 0.1f, 255},   // pressed in; the drag has started to slide
        {0.65, 1.0f, 0.8f, 0.5f, 255},   // the tap is out again; the drag halfway
        {1.00, 1.0f, 0.8f, 0.85f, 255},  // the tap rests
        {1.45, 0.8f, 1.0f, 1.0f, 255},   // the second tap; the drag lifted at its end
        {1.675, 0, 1.0f, 1.0f, 128},     // the drag's hand fades out before it goes back
        {1.95, 1.0f, 1.0f, 0.0f, 255},   // back at the drag's start, shown again
        {2.65, 0.8f, 0.8f, 0.5f, 255},   // the third tap; the drag's second slide, halfway again
    };
    double now = 0;
    for (const auto& m : moments) {
        SCOPED_TRACE(m.at);
        harness.seconds(m.at - now);
        now = m.at;
        if (m.tapScale > 0) {
            EXPECT_FLOAT_EQ(tapHand->getScale(), m.tapScale);
        }
        EXPECT_EQ(tapHand->getPosition(), target);  // the fingertip never leaves the target
        EXPECT_FLOAT_EQ(dragHand->getScale(), m.dragScale);
        const ke::Vec2 expected = from + (to - from) * m.alongPath;
        EXPECT_NEAR(dragHand->getPosition().x, expected.x, 3);
        EXPECT_NEAR(dragHand->getPosition().y, expected.y, 3);
        EXPECT_NEAR(dragHand->getOpacity(), m.dragOpacity, 30);
    }
}

// A page whose markers are broken, or a missing hand picture, leaves the page without its hand,
// named in one log line; the overlay and its skip button work as ever.
TEST_F(TutorialTest, WithoutItsPathOrItsPictureThePageShowsNoHandAndStillWorks) {
    const std::string halfAPath =
        "<scene><node name=\"root\" width=\"400\" height=\"200\">"
        "<node name=\"node_drag_from\" x=\"20\" y=\"20\"/></node></scene>";
    const struct {
        const char* name;
        bool withoutPicture;
        const char* logged;
    } cases[] = {
        {"a drag without its end", false,
         "minigames/layer_tutorial_mg5.csb: node_drag_from without node_drag_to"},
        {"no hand picture", true, "minigames/tutorial_hand.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.withoutPicture) {
            writeResource("minigames/layer_tutorial_mg5.csb",
                          ResourcePack::shippedText("minigames/layer_tutorial_mg5.csb"));
            removeResource("minigames/tutorial_hand.png");
            ke::PictureInfo::clearCache();
        } else {
            writeResource("minigames/layer_tutorial_mg5.csb", halfAPath);
        }
        owner->reports.clear();
        harness.log().clear();
        const ke::RefPtr<TutorialLayer> layer =
            addTutorial("minigames/layer_tutorial_mg5.csb", "Tutorial_MG5", 102);
        EXPECT_THAT(logLines(), ElementsAre(HasSubstr(c.logged)));
        EXPECT_EQ(layer->getHand(), nullptr);
        harness.tap(ke::testing::Harness::centreOf(skipButton(layer.get())));
        harness.seconds(0.2);
        ASSERT_EQ(owner->reports.size(), 1u);
        EXPECT_TRUE(stored("Tutorial_MG5"));
        TovikManager::getInstance()->setBoolForKey("Tutorial_MG5", false);
    }
}

TEST_F(TutorialTest, WithoutADelegatorOnlyTheKeyIsWrittenAndTheOverlayStays) {
    TutorialLayer* layer = TutorialLayer::create("minigames/layer_tutorial_mg1.csb", "Tutorial_MG1", nullptr);
    owner->addChild(layer);
    harness.tap(kAwayFromTheSkipButton);
    const ke::Vec2 onSkip = ke::testing::Harness::centreOf(skipButton(layer));
    harness.tap(onSkip);
    harness.seconds(0.2);
    EXPECT_TRUE(stored("Tutorial_MG1"));
    EXPECT_EQ(layer->getParent(), owner);
    EXPECT_EQ(owner->touches, 0);
}

}  // namespace
