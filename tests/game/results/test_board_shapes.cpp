// The results board on every frame shape: its backdrop, rays, board, logo and window follow the
// visible screen, not the scene file's 1024 x 768; and the logo's entrance has the shape a player
// sees, a rise that overshoots its size and settles back onto it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/director.h"
#include "game/results/ScoreBoardLayer.h"
#include "game/services/TovikManager.h"
#include "tests/game/widgets/pack_fixture.h"

namespace {

class BoardShapesTest : public ::testing::Test, public PackFixture {
  protected:
    // The board over the stand-in game, at the counter that brings the rate window.
    ScoreBoardLayer* finish() {
        TovikManager::getInstance()->setIntegerForKey("KEY_GAME_COUNTER", 0);
        TovikManager::getInstance()->setBoolForKey("IS_RATED", false);
        ScoreBoardLayer* board = ScoreBoardLayer::create(game);
        board->addElement("ui/txt_score.png", 10);
        board->setBoardInfo("grp.rescuethered", 10);
        game->addChild(board);
        return board;
    }

    static ke::Node* part(ScoreBoardLayer* board, const char* name) {
        ke::Node* root = board->getChildByName("root");
        return root ? root->getChildByName(name) : nullptr;
    }

    static void expectAt(const ke::Node* node, ke::Vec2 at) {
        ASSERT_NE(node, nullptr);
        const ke::Vec2 shown = gametest::onScreen(node);
        EXPECT_NEAR(shown.x, at.x, 1e-2) << node->getName();
        EXPECT_NEAR(shown.y, at.y, 1e-2) << node->getName();
    }
};

TEST_F(BoardShapesTest, EveryPartFollowsTheVisibleScreen) {
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        const ke::Size visible = gametest::fitFrame(shape);
        const float w = visible.width;
        const float h = visible.height;
        ScoreBoardLayer* board = finish();
        ASSERT_NE(board, nullptr);
        expectAt(part(board, "bg"), {w / 2, h / 2});
        expectAt(part(board, "radio_lays"), {w / 4, h / 2});
        expectAt(part(board, "trophy"), {w / 4, h / 2});
        expectAt(part(board, "board"), {3 * w / 4, h / 2});
        ke::Node* logo = part(board, "logo");
        expectAt(logo, {w / 2, h / 2});
        EXPECT_FLOAT_EQ(logo->getScale(), 0.01f);

        // Risen by a quarter of the screen's height, then glided to the top right over the board.
        harness.seconds(0.3);
        expectAt(logo, {w / 2, 3 * h / 4});
        harness.seconds(3.1);
        expectAt(logo, {3 * w / 4, 3 * h / 4});
        ke::Node* window = board->getChildByTag(ScoreBoardLayer::kRateWindowTag);
        ASSERT_NE(window, nullptr);
        expectAt(window, {w / 4, h / 2});
        EXPECT_FLOAT_EQ(window->getScale(), 0.7f);
        board->removeFromParent();
    }
}

TEST_F(BoardShapesTest, TheLogoRisesPastItsSizeAndSettlesBackOntoIt) {
    ScoreBoardLayer* board = finish();
    ke::Node* logo = part(board, "logo");
    ASSERT_NE(logo, nullptr);
    float largest = 0;
    float highest = 0;
    int largestAt = 0;
    for (int frame = 1; frame <= 18; ++frame) {  // the 0.3 s rise
        harness.frames(1);
        if (logo->getScale() > largest) {
            largest = logo->getScale();
            largestAt = frame;
        }
        highest = std::max(highest, logo->getPositionY());
    }
    // It overshoots by about a tenth, well before the end of the rise, and then comes back.
    EXPECT_GT(largest, 1.35f);
    EXPECT_LT(largest, 1.5f);
    EXPECT_LT(largestAt, 15);
    EXPECT_GT(highest, 384 + 192 + 10);
    EXPECT_FLOAT_EQ(logo->getScale(), 1.3f);
    EXPECT_NEAR(logo->getPositionY(), 384 + 192, 1e-3);
}

}  // namespace
