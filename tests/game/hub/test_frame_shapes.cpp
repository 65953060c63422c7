// The chooser and the tutorial on every frame shape: what they lay out by the visible size
// follows it, where the design's 4:3 numbers would hide a placement that was never made.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/director.h"
#include "game/hub/MiniGameScene.h"
#include "game/hub/TutorialLayer.h"
#include "game/widgets/TovikButton.h"
#include "tests/game/hub/hub_fixture.h"

namespace {

using FrameShapesTest = OwnerOnStageTest;

void expectNear(ke::Vec2 shown, ke::Vec2 at) {
    EXPECT_NEAR(shown.x, at.x, 1e-2);
    EXPECT_NEAR(shown.y, at.y, 1e-2);
}

TEST_F(FrameShapesTest, TheChoosersRootIsCentredAndItsTopPanelSpansTheTopOfTheScreen) {
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        const ke::Size visible = gametest::fitFrame(shape);
        harness.run(MiniGameScene::createScene());
        harness.frames(1);
        MiniGameScene* chooser = gametest::screen<MiniGameScene>();
        ASSERT_NE(chooser, nullptr);
        ke::Node* root = chooser->getChildByName("root");
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getAnchorPoint(), ke::Vec2(0.5f, 0.5f));
        expectNear(gametest::onScreen(root), {visible.width / 2, visible.height / 2});
        ke::Node* panel = root->getChildByName("sprite_panel_top");
        ASSERT_NE(panel, nullptr);
        expectNear(gametest::onScreen(panel), {visible.width / 2, visible.height});
        // The back button's top-left corner keeps 20 points from the left and 30 from the top.
        const ke::Node* back = chooser->getChildByTag(101);
        ASSERT_NE(back, nullptr);
        const ke::Rect box = back->getBoundingBox();
        EXPECT_NEAR(box.getMinX(), 20, 1e-2);
        EXPECT_NEAR(box.getMaxY(), visible.height - 30, 1e-2);
    }
}

TEST_F(FrameShapesTest, TheTutorialIsCentredWithItsSkipButtonInTheTopRightCorner) {
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        const ke::Size visible = gametest::fitFrame(shape);
        TutorialLayer* layer =
            TutorialLayer::create("minigames/layer_tutorial_mg1.csb", "Tutorial_MG1", owner);
        ASSERT_NE(layer, nullptr);
        owner->addChild(layer, 1000);
        EXPECT_EQ(layer->getContentSize(), visible);
        const ke::Node* content = layer->getChildren()[0];
        expectNear(gametest::onScreen(content), {visible.width / 2, visible.height / 2});
        const TovikButton* skip = gametest::childOf<TovikButton>(layer);
        ASSERT_NE(skip, nullptr);
        const ke::Rect box = skip->getBoundingBox();
        EXPECT_NEAR(box.getMaxX(), visible.width - 10, 1e-2);
        EXPECT_NEAR(box.getMaxY(), visible.height - 10, 1e-2);
        layer->removeFromParent();
    }
}

// The hand is placed from where the page's markers are shown, not from the file's numbers: on
// every frame shape and page it lies on screen with its fingertip on the page's target, inside the
// page's picture (a drag's hand at both ends of its path).
TEST_F(FrameShapesTest, OnEveryPageTheHandLiesOnScreenAndPointsAtItsTarget) {
    const struct {
        const char* csb;
        const char* target;
        const char* pathEnd;  // a drag page's second marker, or null
    } pages[] = {
        {"minigames/layer_tutorial_mg1.csb", "node_tap", nullptr},
        {"minigames/layer_tutorial_mg2.csb", "node_tap", nullptr},
        {"minigames/layer_tutorial_mg4.csb", "node_tap", nullptr},
        {"minigames/layer_tutorial_mg5.csb", "node_drag_from", "node_drag_to"},
    };
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        const ke::Size visible = gametest::fitFrame(shape);
        const ke::Rect screen(0, 0, visible.width, visible.height);
        for (const auto& page : pages) {
            SCOPED_TRACE(std::string(shape.name) + " " + page.csb);
            TutorialLayer* layer = TutorialLayer::create(page.csb, "Tutorial_MG1", owner);
            ASSERT_NE(layer, nullptr);
            owner->addChild(layer, 1000);
            const ke::Node* hand = layer->getHand();
            ASSERT_NE(hand, nullptr);
            const ke::Node* content = layer->getChildren()[0];
            const ke::Node* picture = content->getChildByName("picture");
            ASSERT_NE(picture, nullptr);
            const ke::Rect pictureBox = picture->getBoundingBox();
            for (const char* marker : {page.target, page.pathEnd}) {
                if (!marker) {
                    continue;
                }
                SCOPED_TRACE(marker);
                const ke::Node* node = content->getChildByName(marker);
                ASSERT_NE(node, nullptr);
                if (marker == page.pathEnd) {
                    harness.seconds(TutorialLayer::kHandPressSeconds + TutorialLayer::kHandSlideSeconds +
                                    0.05);
                }
                expectNear(gametest::onScreen(hand), gametest::onScreen(node));
                EXPECT_TRUE(pictureBox.containsPoint(node->getPosition()));
                const ke::Rect box = hand->getBoundingBox();
                for (const ke::Vec2 corner :
                     {ke::Vec2(box.getMinX(), box.getMinY()), ke::Vec2(box.getMaxX(), box.getMaxY())}) {
                    EXPECT_TRUE(screen.containsPoint(layer->convertToWorldSpace(corner)));
                }
            }
            layer->removeFromParent();
        }
    }
}

}  // namespace
