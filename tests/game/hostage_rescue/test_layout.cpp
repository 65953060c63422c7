// Hostage rescue on screens of every shape, wide and upright: the scene file's panels keep to the edges of
// the visible screen, and the life row sits in its top-left corner, three quarter-size hostages five points
// apart.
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

}  // namespace
