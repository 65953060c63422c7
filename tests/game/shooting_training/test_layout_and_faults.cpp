// Shooting training on screens of every shape and with broken resources: the range and its picture
// stretched over the whole visible screen with the panels at its edges, a hit test that follows each target
// as it is drawn, and a range that lacks targets, its scene file or its sprite sheet still playing its minute
// with one log line naming what is missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/core/director.h"
#include "tests/game/shooting_training/shooting_training_fixture.h"

namespace {

using LayoutTest = ShootingTrainingTest;

TEST_F(LayoutTest, TheRangeFillsTheScreenAndThePanelsKeepToItsEdges) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        ASSERT_NE(playOn(shape), nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        const ke::Rect range = MiniGameTwo::hitRectOf(harness.find("background"));
        EXPECT_NEAR(range.getMinX(), 0, 1e-2);
        EXPECT_NEAR(range.getMinY(), 0, 1e-2);
        EXPECT_NEAR(range.getMaxX(), visible.width, 1e-2);
        EXPECT_NEAR(range.getMaxY(), visible.height, 1e-2);
        // The range's picture reaches past every edge of the screen: one even a hair short of an
        // edge leaves a line of the range's bare panel there once drawn in whole pixels.
        const ke::Rect picture = MiniGameTwo::hitRectOf(harness.find("range_view"));
        EXPECT_LE(picture.getMinX(), 0);
        EXPECT_LE(picture.getMinY(), 0);
        EXPECT_GE(picture.getMaxX(), visible.width);
        EXPECT_GE(picture.getMaxY(), visible.height);
        const struct {
            const char* child;
            ke::Vec2 at;
        } pins[] = {{"panel_timer", {visible.width / 2, visible.height}},
                    {"panel_reload", {visible.width, 0}},
                    {"sprite_hand", {visible.width * 2 / 3, 0}}};
        for (const auto& pin : pins) {
            SCOPED_TRACE(pin.child);
            ke::Node* node = harness.find(pin.child);
            ASSERT_NE(node, nullptr);
            const ke::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
            EXPECT_NEAR(at.x, pin.at.x, 1e-2);
            EXPECT_NEAR(at.y, pin.at.y, 1e-2);
        }
    }
}

// The range is stretched differently on each shape (narrower than laid out on 4:3, wider on 16:9,
// much taller in portrait); a shot must land on the target the player sees, not on its size before
// the stretch.
TEST_F(LayoutTest, AShotHitsTheTargetAsDrawnOnEveryShape) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameTwo* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        for (int number = 1; number <= 6; ++number) {
            SCOPED_TRACE(number);
            const ke::Sprite* sprite = target(number);
            // Just inside each edge of the drawn target, and just outside it.
            for (const ke::Vec2 toward : {ke::Vec2(1, 0), ke::Vec2(-1, 0), ke::Vec2(0, 1), ke::Vec2(0, -1)}) {
                ke::Touch inside;
                inside.location = pointOn(sprite, 0.97f * toward.x, 0.97f * toward.y);
                ke::Touch outside;
                outside.location = pointOn(sprite, 1.04f * toward.x, 1.04f * toward.y);
                EXPECT_TRUE(game->isSpriteTouched(&inside, sprite)) << toward.x << "," << toward.y;
                EXPECT_FALSE(game->isSpriteTouched(&outside, sprite)) << toward.x << "," << toward.y;
            }
            // The drawn target is the range's stretch of the one laid out.
            const ke::Rect drawn = MiniGameTwo::hitRectOf(sprite);
            const ke::Size laidOut = sprite->getBoundingBox().size;
            const ke::Size visible = ke::Director::get().getVisibleSize();
            EXPECT_NEAR(drawn.size.width, laidOut.width * visible.width / 1335, 1e-2);
            EXPECT_NEAR(drawn.size.height, laidOut.height * visible.height / 890, 1e-2);
        }
        // And through the whole shot: just inside the right edge of the oldest shown target.
        ASSERT_FALSE(game->getShownTargets().empty());
        const ke::Sprite* oldest = game->getShownTargets().front().get();
        shoot(pointOn(oldest, 0.97f, 0));
        EXPECT_EQ(game->getHits(), 1);
        EXPECT_FALSE(oldest->isVisible());
    }
}

using FaultsTest = ShootingTrainingTest;

std::string withoutTargets(const std::string& scene, const std::string& pattern) {
    return std::regex_replace(scene,
                              std::regex("\\s*<sprite name=\"target_(" + pattern + ")\"[^]*?</sprite>"), "");
}

TEST_F(LayoutTest, TheReloadPromptStandsHighInTheMiddleOfEveryShape) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameTwo* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        for (int shot = 0; shot < 11; ++shot) {  // the eleventh finds the magazine empty
            shoot(emptySpot());
        }
        const std::vector<ke::Sprite*> prompts = spritesShowing(game, kPromptFrame);
        ASSERT_EQ(prompts.size(), 1u);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        EXPECT_EQ(gametest::onScreen(prompts.front()), ke::Vec2(visible.width / 2, visible.height * 5 / 6));
    }
}

TEST_F(FaultsTest, ARangeWithoutATargetPlaysWithTheOthersAndNamesTheMissingOneOnce) {
    const std::string scene = shippedText("minigames/minigame2.csb");
    const std::string changed = withoutTargets(scene, "3");
    ASSERT_NE(changed, scene);
    useResources({{"minigames/minigame2.csb", changed}});
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    const auto namesTarget3 = [this] {
        int lines = 0;
        for (const std::string& line : harness.log().lines()) {
            lines += line.find("target_3") != std::string::npos &&
                             line.find("minigames/minigame2.csb") != std::string::npos
                         ? 1
                         : 0;
        }
        return lines;
    };
    EXPECT_EQ(namesTarget3(), 1);
    EXPECT_EQ(game->getAllTargets().size(), 6u);
    EXPECT_EQ(game->getAllTargets()[2].get(), nullptr);
    for (int shot = 0; shot < 40; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(hitOldest());
        EXPECT_FALSE(game->getShownTargets().empty());
        EXPECT_THAT(shown(), ::testing::Not(::testing::Contains(3)));
    }
    // Round again: still said only once.
    game->callback(MiniGameTwo::kRestartTag);
    ASSERT_TRUE(finishCountdown());
    EXPECT_FALSE(game->getShownTargets().empty());
    EXPECT_EQ(namesTarget3(), 1);
}

TEST_F(FaultsTest, ALoneTargetComesBackAfterEveryHit) {
    useResources(
        {{"minigames/minigame2.csb", withoutTargets(shippedText("minigames/minigame2.csb"), "[1-5]")}});
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    for (int shot = 0; shot < 12; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_EQ(shown(), std::vector<int>{6});
        ASSERT_TRUE(hitOldest());
    }
    EXPECT_EQ(game->getHits(), 12);
    EXPECT_EQ(shown(), std::vector<int>{6});
}

TEST_F(FaultsTest, ARangeWithoutItsPanelsOrHandNamesWhatIsMissingAndStillEndsOnTheBoard) {
    const std::string scene = shippedText("minigames/minigame2.csb");
    const struct {
        const char* cut;  // the element taken out of the scene file
        std::vector<std::string> named;
    } cases[] = {{"<panel name=\"panel_reload\"[^]*?</panel>", {"text_bullet", "sprite_reload"}},
                 {"<panel name=\"panel_timer\"[^]*?</panel>", {"text_timer"}},
                 {"<sprite name=\"sprite_hand\"[^>]*/>", {"sprite_hand"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        const std::string changed = std::regex_replace(scene, std::regex(c.cut), "");
        ASSERT_NE(changed, scene);
        useResources({{"minigames/minigame2.csb", changed}});
        harness.log().clear();
        MiniGameTwo* game = play();
        ASSERT_NE(game, nullptr);
        for (const std::string& name : c.named) {
            EXPECT_TRUE(harness.log().contains("minigames/minigame2.csb: no \"" + name + "\""));
        }
        ASSERT_TRUE(hitOldest());
        EXPECT_EQ(game->getHits(), 1);
        ASSERT_NE(runOut(), nullptr);
    }
}

TEST_F(FaultsTest, WithoutItsSceneFileOrItsSheetTheMinuteStillEndsOnTheBoard) {
    for (const char* missing : {"minigames/minigame2.csb", "minigames/minigame2.plist"}) {
        SCOPED_TRACE(missing);
        useResources({{missing, std::nullopt}});
        harness.log().clear();
        MiniGameTwo* game = play();
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(harness.log().contains(missing));
        shoot(emptySpot());
        EXPECT_EQ(game->getBullets(), 9);
        ASSERT_NE(runOut(), nullptr);
        EXPECT_TRUE(game->isOver());
    }
}

}  // namespace
