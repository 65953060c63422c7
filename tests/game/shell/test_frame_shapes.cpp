// The main menu on every frame shape: its scene file's root sits in the middle of the visible
// screen and its top bar along the screen's top edge, however far the root reaches.
#include <gtest/gtest.h>

#include "tests/game/shell/shell_fixture.h"

namespace {

using MenuFrameShapesTest = ShellTest;

TEST_F(MenuFrameShapesTest, TheRootIsCentredAndTheTopBarSpansTheTopOfTheScreen) {
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        const ke::Size visible = gametest::fitFrame(shape);
        MainScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        ke::Node* root = menu->getChildByTag(100);
        ASSERT_NE(root, nullptr);
        const ke::Vec2 middle = gametest::onScreen(root);
        EXPECT_NEAR(middle.x, visible.width / 2, 1e-2);
        EXPECT_NEAR(middle.y, visible.height / 2, 1e-2);
        ke::Node* bar = root->getChildByName("sprite_panel_top");
        ASSERT_NE(bar, nullptr);
        const ke::Vec2 top = gametest::onScreen(bar);
        EXPECT_NEAR(top.x, visible.width / 2, 1e-2);
        EXPECT_NEAR(top.y, visible.height, 1e-2);
    }
}

}  // namespace
