// The main menu on every frame shape: its scene file's root sits in the middle of the visible
// screen and its top bar along the screen's top edge, however far the root reaches.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/promotion/TovikPromote.h"
#include "game/services/TovikManager.h"
#include "game/shell/LoadingLayer.h"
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

// What the menu places by the visible size: the promotion badge a fifth of the way up the middle,
// the loading overlay's words, and the settings' back button in the top-left corner.
TEST_F(MenuFrameShapesTest, TheBadgeTheLoadingWordsAndTheSettingsBackButtonFollowTheVisibleScreen) {
    TovikManager::getInstance()->setBoolForKey("IS_ASSEMBLE_COMPLETED", true);  // the badge shows
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        const ke::Size visible = gametest::fitFrame(shape);
        MainScene* menu = enterMenu();
        ASSERT_NE(menu, nullptr);
        const TovikPromote* badge = childOf<TovikPromote>(menu);
        ASSERT_NE(badge, nullptr);
        const ke::Vec2 at = gametest::onScreen(badge);
        EXPECT_NEAR(at.x, visible.width / 2, 1e-2);
        EXPECT_NEAR(at.y, visible.height / 5, 1e-2);

        // The loading overlay's words a quarter of the way up the middle.
        LoadingLayer* overlay = LoadingLayer::create();
        menu->addChild(overlay);
        const ke::Label* words = childOf<ke::Label>(overlay);
        ASSERT_NE(words, nullptr);
        const ke::Vec2 wordsAt = gametest::onScreen(words);
        EXPECT_NEAR(wordsAt.x, visible.width / 2, 1e-2);
        EXPECT_NEAR(wordsAt.y, visible.height / 4, 1e-2);
        menu->removeChild(overlay);

        ASSERT_TRUE(tapButton(103));
        ke::Node* back = harness.find("button_back");
        ASSERT_NE(back, nullptr);
        const ke::Rect box = back->getParent()->getNodeToWorldTransform().applyToRect(back->getBoundingBox());
        EXPECT_NEAR(box.getMinX(), 20, 1e-2);
        EXPECT_NEAR(box.getMaxY(), visible.height - 30, 1e-2);
    }
}

}  // namespace
