// The defence game on screens of every shape: the backdrop covers the whole visible screen, the
// panels hold to their corners and edges of it, and the enemies come from its middle.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/director.h"
#include "tests/game/defence/defence_fixture.h"

namespace {

using LayoutTest = DefenceTest;

ke::Rect worldBox(const ke::Node* node) {
    const ke::Rect box = node->getBoundingBox();
    const ke::Node* parent = node->getParent();
    const ke::Vec2 corner = parent ? parent->convertToWorldSpace(box.origin) : box.origin;
    const ke::Vec2 far =
        parent ? parent->convertToWorldSpace(box.origin + ke::Vec2(box.size.width, box.size.height)) : corner;
    return {corner, ke::Size(far.x - corner.x, far.y - corner.y)};
}

TEST_F(LayoutTest, TheBackdropCoversTheScreenAndThePanelsHoldToItsEdgesOnEveryShape) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameFour* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();

        const ke::Sprite* backdrop = nullptr;
        for (ke::Node* child : game->getChildren()) {
            auto* sprite = dynamic_cast<ke::Sprite*>(child);
            if (sprite && sprite->getLocalZOrder() == -1000000) {
                backdrop = sprite;
            }
        }
        ASSERT_NE(backdrop, nullptr);
        const ke::Rect back = worldBox(backdrop);
        EXPECT_LE(back.origin.x, 0.5f);
        EXPECT_LE(back.origin.y, 0.5f);
        EXPECT_GE(back.origin.x + back.size.width, visible.width - 0.5f);
        EXPECT_GE(back.origin.y + back.size.height, visible.height - 0.5f);

        const ke::Rect hp = worldBox(harness.find("hp_head"));
        EXPECT_EQ(hp.origin, ke::Vec2(20, 20));
        const ke::Rect reload = worldBox(harness.find("panel_reload"));
        EXPECT_FLOAT_EQ(reload.origin.x + reload.size.width, visible.width - 10);
        EXPECT_FLOAT_EQ(reload.origin.y, 10);
        const ke::Rect feed = worldBox(harness.find("kill_ListView"));
        EXPECT_FLOAT_EQ(feed.origin.x + feed.size.width, visible.width);
        EXPECT_FLOAT_EQ(feed.origin.y + feed.size.height, visible.height - 20);
        const ke::Node* hand = harness.find("hand");
        EXPECT_FLOAT_EQ(hand->getParent()->convertToWorldSpace(hand->getPosition()).x, visible.width * 2 / 3);
        // Nothing of the panels runs off the screen.
        for (const ke::Rect& box : {hp, reload, feed}) {
            EXPECT_GE(box.origin.x, 0);
            EXPECT_LE(box.origin.x + box.size.width, visible.width);
        }

        ASSERT_EQ(enemies().size(), 1u);
        const ke::Vec2 at = enemies().front()->getPosition();
        EXPECT_EQ(at.y, visible.height / 2 - 30);
        EXPECT_GT(at.x, visible.width / 2 - 80);
        EXPECT_LE(at.x, visible.width / 2 + 80);
    }
}

}  // namespace
