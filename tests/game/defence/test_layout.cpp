// The defence game on screens of every shape: the backdrop covers the whole visible screen, the
// panels hold to their corners and edges of it, the player's sandbags show between them, and the
// enemies come from its middle, from behind their wall.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Whether a is drawn before (under) b, both children of parent.
bool drawnUnder(const ke::Node* parent, const ke::Node* a, const ke::Node* b) {
    const std::vector<ke::Node*>& order = parent->getChildren();
    const auto at = [&order](const ke::Node* node) { return std::find(order.begin(), order.end(), node); };
    EXPECT_NE(at(a), order.end());
    EXPECT_NE(at(b), order.end());
    return at(a) < at(b);
}

TEST_F(LayoutTest, ThePlayersSandbagsShowBetweenThePanelsUnderTheHandOnEveryShape) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameFour* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        const ke::Node* sandbags = harness.find("sandbags");
        ASSERT_NE(sandbags, nullptr);
        EXPECT_GE(sandbags->getChildrenCount(), 3u);
        const ke::Rect bags = worldBox(sandbags);
        EXPECT_EQ(bags.origin.y, 0);  // heaped on the bottom edge
        EXPECT_GE(bags.origin.x, 0);
        EXPECT_LE(bags.getMaxX(), visible.width);
        for (const char* panel : {"hp_head", "panel_reload", "kill_ListView"}) {
            EXPECT_FALSE(bags.intersectsRect(worldBox(harness.find(panel)))) << panel;
        }
        // The heap belongs to the scene file's root, drawn over every enemy, under the hand and panels.
        const ke::Node* root = sandbags->getParent();
        ASSERT_EQ(root->getParent(), game);
        for (const char* above : {"hand", "hp_head", "panel_reload"}) {
            EXPECT_TRUE(drawnUnder(root, sandbags, harness.find(above))) << above;
        }
        EXPECT_TRUE(drawnUnder(game, enemies().front().get(), root));
        // In the same light as the enemies' wall, whichever backdrop was drawn.
        for (const ke::Node* bag : sandbags->getChildren()) {
            EXPECT_EQ(bag->getColor(), game->getCover()->getColor());
        }
    }
}

TEST_F(LayoutTest, EnemiesStartBehindTheirWallAndComeOutInFrontOfItOnEveryShape) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameFour* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        const ke::Sprite* wall = game->getCover();
        ASSERT_NE(wall, nullptr);
        const ke::Rect cover = wall->getBoundingBox();
        EXPECT_LT(cover.getMinY(), game->getCoverFoot());

        ASSERT_EQ(enemies().size(), 1u);
        MiniGameFourEnemy* first = enemies().front().get();
        const ke::Rect start = first->getBoundingBox();
        // Wherever in the strip an enemy appears, its legs are behind the wall, its head over it.
        for (const float x : {visible.width / 2 - 79, visible.width / 2 + 80}) {
            EXPECT_LE(cover.getMinX(), x - start.size.width / 2);
            EXPECT_GE(cover.getMaxX(), x + start.size.width / 2);
        }
        EXPECT_GT(start.getMinY(), game->getCoverFoot());
        EXPECT_GT(cover.getMaxY(), start.getMinY() + start.size.height / 4);
        EXPECT_LT(cover.getMaxY(), start.getMaxY() - start.size.height / 4);
        harness.frames(1);
        EXPECT_TRUE(drawnUnder(game, first, wall));

        // Once its feet are past the wall's foot it is drawn in front, while a newcomer is still
        // behind it.
        ASSERT_GE(framesUntil([&] { return first->getBoundingBox().getMinY() < game->getCoverFoot(); }, 240),
                  0);
        MiniGameFourEnemy* newcomer = addEnemy(first->getPosition(), MiniGameFourEnemy::kStartScale);
        harness.frames(1);
        EXPECT_TRUE(drawnUnder(game, wall, first));
        EXPECT_TRUE(drawnUnder(game, newcomer, wall));
        // Under the hand and the panels all the same.
        EXPECT_TRUE(drawnUnder(game, wall, harness.find("hand")->getParent()));
    }
}

}  // namespace
