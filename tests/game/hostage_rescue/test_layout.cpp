// Hostage rescue on screens of every shape, wide and upright: the scene file's panels keep to the edges of
// the visible screen, the backdrop covers it, the life row sits in its top-left corner, three quarter-size
// hostages five points apart, and the ammunition panel leaves the hand in view.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "engine/core/director.h"
#include "tests/game/hostage_rescue/hostage_rescue_fixture.h"

namespace {

using LayoutTest = HostageRescueTest;

TEST_F(LayoutTest, PanelsKeepToTheVisibleScreensEdgesAndTheLifeRowToItsTopLeftCorner) {
    for (const ScreenShape& shape : screenShapes()) {
        SCOPED_TRACE(shape.name);
        MiniGameOne* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        ke::Node* root = harness.find("root");
        ASSERT_NE(root, nullptr);

        // Where a holder's anchor lies on the screen.
        const struct {
            const char* child;
            ke::Vec2 at;
        } pins[] = {{"panel_timer", {visible.width / 2, visible.height}},
                    {"panel_info", {visible.width - 10, visible.height * 2 / 3}},
                    {"sprite_hand", {visible.width * 2 / 3, 0}},
                    {"panel_reload", {visible.width - 10, 10}}};
        for (const auto& pin : pins) {
            SCOPED_TRACE(pin.child);
            ke::Node* node = root->getChildByName(pin.child);
            ASSERT_NE(node, nullptr);
            const ke::Vec2 at = root->convertToWorldSpace(node->getPosition());
            EXPECT_NEAR(at.x, pin.at.x, 1e-3);
            EXPECT_NEAR(at.y, pin.at.y, 1e-3);
        }

        const ke::SpriteFrame* hostage = ke::SpriteFrameCache::get().getSpriteFrameByName(kHostageFrame);
        ASSERT_NE(hostage, nullptr);
        ASSERT_EQ(game->getLifeIcons().size(), 3u);
        float left = 10;
        for (const ke::RefPtr<ke::Sprite>& icon : game->getLifeIcons()) {
            EXPECT_EQ(icon->getSpriteFrame(), hostage);
            const ke::Rect box = icon->getBoundingBox();
            EXPECT_NEAR(box.size.width, hostage->getOriginalSize().width / 4, 1e-3);
            EXPECT_NEAR(box.size.height, hostage->getOriginalSize().height / 4, 1e-3);
            EXPECT_NEAR(box.getMinX(), left, 1e-3);
            EXPECT_NEAR(box.getMaxY(), visible.height - 10, 1e-3);
            left = box.getMaxX() + 5;
        }
    }
}

// The street's backdrop reaches past every edge of the visible screen, wide or upright: no band
// of bare black along any edge.
TEST_F(LayoutTest, TheBackdropCoversTheWholeScreen) {
    for (const ScreenShape& shape : screenShapes()) {
        SCOPED_TRACE(shape.name);
        ASSERT_NE(playOn(shape), nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        const ke::Node* backdrop = harness.find("backdrop");
        ASSERT_NE(backdrop, nullptr);
        const ke::Size size = backdrop->getContentSize();
        const ke::Vec2 low = backdrop->convertToWorldSpace({0, 0});
        const ke::Vec2 high = backdrop->convertToWorldSpace({size.width, size.height});
        EXPECT_LE(low.x, 0);
        EXPECT_LE(low.y, 0);
        EXPECT_GE(high.x, visible.width);
        EXPECT_GE(high.y, visible.height);
    }
}

// The hand and its gun stand clear of the ammunition panel in the bottom-right corner, which is
// drawn over them: on a screen where they met, the panel would cut into the player's forearm.
TEST_F(LayoutTest, TheAmmunitionPanelLeavesTheHandAndItsForearmInView) {
    for (const ScreenShape& shape : screenShapes()) {
        SCOPED_TRACE(shape.name);
        ASSERT_NE(playOn(shape), nullptr);
        const auto onScreen = [](const ke::Node* node) {
            const ke::Rect box = node->getBoundingBox();
            const ke::Node* parent = node->getParent();
            const ke::Vec2 low = parent->convertToWorldSpace(box.origin);
            const ke::Vec2 high = parent->convertToWorldSpace({box.getMaxX(), box.getMaxY()});
            return ke::Rect(low.x, low.y, high.x - low.x, high.y - low.y);
        };
        const ke::Node* hand = harness.find("sprite_hand");
        const ke::Node* panel = harness.find("panel_reload");
        ASSERT_NE(hand, nullptr);
        ASSERT_NE(panel, nullptr);
        const ke::Rect handBox = onScreen(hand);
        const ke::Rect panelBox = onScreen(panel);
        EXPECT_FALSE(handBox.intersectsRect(panelBox))
            << "hand right edge " << handBox.getMaxX() << ", panel left edge " << panelBox.getMinX();
        // Still the player's own hand: it rises from the bottom edge, right of the middle.
        EXPECT_NEAR(handBox.getMinY(), 0, 1e-3);
        EXPECT_GT(handBox.getMaxX(), ke::Director::get().getVisibleSize().width / 2);
    }
}

}  // namespace
