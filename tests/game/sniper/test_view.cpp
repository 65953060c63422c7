// What the sniper sees, on screens of every shape: the panorama never shows an edge, also
// magnified and while it shakes; the scope magnifies about the point under the crosshair; panning
// follows the finger, half as fast in the scope; the arrows point to an enemy out of sight; the
// panels keep to the screen's edges.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "engine/base/ref.h"
#include "engine/ui/widgets.h"
#include "tests/game/sniper/sniper_fixture.h"

namespace {

using ViewTest = SniperTest;

// The panorama's box on the screen.
ke::Rect shown(const MiniGameFive* game) {
    const ke::ImageView* panorama = game->getPanorama();
    return panorama->getParent()->getNodeToWorldTransform().applyToRect(panorama->getBoundingBox());
}

void expectCovers(const ke::Rect& box) {
    const ke::Size visible = ke::Director::get().getVisibleSize();
    EXPECT_LE(box.getMinX(), 1e-3f);
    EXPECT_GE(box.getMaxX(), visible.width - 1e-3f);
    EXPECT_LE(box.getMinY(), 1e-3f);
    EXPECT_GE(box.getMaxY(), visible.height - 1e-3f);
}

TEST_F(ViewTest, ThePanoramaNeverShowsAnEdgeAlsoMagnifiedOrShaking) {
    const struct {
        const char* side;
        ke::Vec2 push;
    } pushes[] = {{"left edge", {5000, 0}}, {"right edge", {-5000, 0}}, {"bottom edge", {0, 5000}},
                  {"top edge", {0, -5000}}, {"a corner", {5000, 5000}}, {"the other corner", {-5000, -5000}}};
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameFive* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        for (const bool scoped : {false, true}) {
            SCOPED_TRACE(scoped ? "in the scope" : "bare eye");
            if (scoped != game->isScopeOn()) {
                game->aimBtnCall(nullptr);
            }
            for (const auto& push : pushes) {
                SCOPED_TRACE(push.side);
                ke::ImageView* panorama = game->getPanorama();
                panorama->setPosition(panorama->getPosition() + push.push);
                harness.frames(1);
                expectCovers(shown(game));
                // A shake right at the edge does not open it either.
                game->rockScene();
                for (int frame = 0; frame < 30; ++frame) {
                    harness.frames(1);
                    expectCovers(shown(game));
                }
            }
        }
    }
}

// A shot without the scope pulses the crosshair (to full size in 0.2 s and back in 0.2 s) and
// rocks the view, which comes back exactly where the player had it, also when it stood at an edge.
TEST_F(ViewTest, AShotPulsesTheCrosshairAndTheViewRocksBackToWhereItWas) {
    const struct {
        const char* where;
        ke::Vec2 push;
    } places[] = {{"in the middle", {0, 0}},         {"at the left edge", {5000, 0}},
                  {"at the right edge", {-5000, 0}}, {"at the bottom", {0, 5000}},
                  {"at the top", {0, -5000}},        {"in a corner", {5000, -5000}}};
    for (const ScreenShape& shape : kScreenShapes) {
        for (const auto& place : places) {
            SCOPED_TRACE(std::string(shape.name) + ", " + place.where);
            MiniGameFive* game = playOn(shape);
            ASSERT_NE(game, nullptr);
            ke::ImageView* panorama = game->getPanorama();
            ke::Sprite* crosshair = game->getCrosshair();
            ASSERT_NE(crosshair, nullptr);
            panorama->setPosition(panorama->getPosition() + place.push);
            harness.frames(1);
            const ke::Vec2 before = panorama->getPosition();
            ASSERT_FLOAT_EQ(crosshair->getScale(), 0.5f);
            game->shootBtnCall(nullptr);
            harness.frames(12);
            EXPECT_NEAR(crosshair->getScale(), 1.0f, 1e-3);
            harness.frames(12);
            EXPECT_NEAR(crosshair->getScale(), 0.5f, 1e-3);
            harness.frames(6 + 1);
            EXPECT_NEAR(panorama->getPositionX(), before.x, 1e-2) << "the view did not come back";
            EXPECT_NEAR(panorama->getPositionY(), before.y, 1e-2) << "the view did not come back";
        }
    }
}

TEST_F(ViewTest, TheScopeMagnifiesThreeTimesAboutThePointUnderTheCrosshair) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameFive* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        ke::ImageView* panorama = game->getPanorama();
        const ke::Vec2 centre = game->convertToWorldSpace(game->getScreenCentre());
        harness.press({300, 300});
        harness.move({180, 250});
        harness.release({180, 250});
        harness.frames(1);
        const ke::Vec2 spot = panorama->convertToNodeSpace(centre);

        ASSERT_TRUE(harness.tapNode("aim_btn"));
        EXPECT_FLOAT_EQ(panorama->getScaleX(), game->getViewScale() * MiniGameFive::kScopeZoom);
        EXPECT_FLOAT_EQ(panorama->getScaleY(), game->getViewScale() * MiniGameFive::kScopeZoom);
        const ke::Vec2 under = panorama->convertToNodeSpace(centre);
        EXPECT_NEAR(under.x, spot.x, 0.01);
        EXPECT_NEAR(under.y, spot.y, 0.01);
        // A point 10 points off the spot in the panorama now lies three times as far off the
        // centre as with the bare eye.
        const ke::Vec2 off = panorama->convertToWorldSpace(spot + ke::Vec2(10, 0));
        EXPECT_NEAR(off.x - centre.x, 30 * game->getViewScale(), 0.01);

        ASSERT_TRUE(harness.tapNode("aim_btn"));  // and off again: the same view, unmagnified
        EXPECT_FALSE(game->isScopeOn());
        EXPECT_FLOAT_EQ(panorama->getScaleX(), game->getViewScale());
        const ke::Vec2 back = panorama->convertToNodeSpace(centre);
        EXPECT_NEAR(back.x, spot.x, 0.01);
        EXPECT_NEAR(back.y, spot.y, 0.01);
    }
}

TEST_F(ViewTest, DraggingPansAgainstTheFingerHalfAsFastInTheScope) {
    MiniGameFive* game = play();
    ASSERT_NE(game, nullptr);
    ke::ImageView* panorama = game->getPanorama();
    for (const bool scoped : {false, true}) {
        SCOPED_TRACE(scoped ? "in the scope" : "bare eye");
        if (scoped) {
            ASSERT_TRUE(harness.tapNode("aim_btn"));
        }
        const ke::Vec2 before = panorama->getPosition();
        const float speed = scoped ? 0.5f : 1.0f;
        // What lies right of the crosshair and below it, as far as the finger goes at this speed,
        // comes under it: the view moves against the finger.
        const ke::Vec2 centre = game->convertToWorldSpace(game->getScreenCentre());
        const ke::Vec2 spot = panorama->convertToNodeSpace(centre + ke::Vec2(100, -40) * speed);
        harness.press({400, 400});
        harness.move({460, 380});
        harness.move({500, 360});
        const ke::Vec2 moved = panorama->getPosition() - before;
        EXPECT_NEAR(moved.x, -100 * speed, 1e-3);
        EXPECT_NEAR(moved.y, 40 * speed, 1e-3);
        const ke::Vec2 under = panorama->convertToNodeSpace(centre);
        EXPECT_NEAR(under.x, spot.x, 1e-2);
        EXPECT_NEAR(under.y, spot.y, 1e-2);
        harness.release({500, 360});
    }
}

TEST_F(ViewTest, ArrowsPointToAnEnemyOutOfSightEverySecond) {
    const struct {
        const char* where;
        float dx;  // the enemy's offset from the crosshair, in visible widths and heights
        float dy;
        int arrow;
        float rotation;
        float ax;  // where the arrow stands, as fractions of the visible size, less or plus 200
        float ay;
    } cases[] = {
        {"to the right", 0.8f, 0, MiniGameFive::kArrowRight, 0, 1, 0.5f},
        {"to the left", -0.8f, 0, MiniGameFive::kArrowLeft, 180, 0, 0.5f},
        {"above", 0, 0.8f, MiniGameFive::kArrowUp, -90, 0.5f, 1},
        {"below", 0, -0.8f, MiniGameFive::kArrowDown, 90, 0.5f, 0},
        {"in sight", 0.2f, 0.2f, MiniGameFive::kNoArrow, 0, 0, 0},
    };
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameFive* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.where);
            // Hold the view still: the clamp would move it back at the panorama's edges.
            game->unscheduleUpdate();
            bringUnderCrosshair(enemyPoint(0.5f, 0.5f) -
                                ke::Vec2(c.dx * visible.width, c.dy * visible.height));
            EXPECT_EQ(game->arrowTowardsEnemy(), c.arrow);
            for (ke::Sprite* old : spritesShowing(kArrowFrame)) {
                old->removeFromParent();
            }
            if (c.arrow == MiniGameFive::kNoArrow) {
                harness.seconds(1.05);  // a whole tick
                EXPECT_TRUE(spritesShowing(kArrowFrame).empty());
                continue;
            }
            ASSERT_GE(framesUntil([] { return !spritesShowing(kArrowFrame).empty(); }, 61), 0);
            const std::vector<ke::Sprite*> arrows = spritesShowing(kArrowFrame);
            ASSERT_EQ(arrows.size(), 1u);
            const ke::Sprite* arrow = arrows.front();
            EXPECT_FLOAT_EQ(arrow->getRotation(), c.rotation);
            const float inset = 200;
            const float x = c.ax == 0.5f ? visible.width / 2 : c.ax == 0 ? inset : visible.width - inset;
            const float y = c.ay == 0.5f ? visible.height / 2 : c.ay == 0 ? inset : visible.height - inset;
            EXPECT_NEAR(arrow->getPositionX(), x, 1e-3);
            EXPECT_NEAR(arrow->getPositionY(), y, 1e-3);
            harness.seconds(0.25);  // it fades out at once
            EXPECT_TRUE(spritesShowing(kArrowFrame).empty());
        }
    }
}

TEST_F(ViewTest, AtTheStartTheEnemyIsOutOfSightAndAnArrowShowsTheWay) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        for (int slot = 1; slot <= MiniGameFive::kHidingPlaces; ++slot) {
            SCOPED_TRACE(slot);
            MiniGameFive* game = playOn(shape);
            ASSERT_NE(game, nullptr);
            // Put the enemy in this hiding place and look at it from the first view.
            ke::Node* place = game->getPanorama()->getChildByName("enemy_" + std::to_string(slot));
            ASSERT_NE(place, nullptr);
            MiniGameFiveEnemy* enemy = game->getCurrentEnemy();
            const ke::RefPtr<MiniGameFiveEnemy> keep(enemy);
            enemy->removeFromParent(false);
            place->addChild(enemy);
            EXPECT_NE(game->arrowTowardsEnemy(), MiniGameFive::kNoArrow);
            // And every hiding place can be brought under the crosshair without the scope.
            bringUnderCrosshair(enemyPoint(0.5f, 0.8f));
            harness.frames(1);
            const ke::Vec2 centre = game->convertToWorldSpace(game->getScreenCentre());
            const ke::Vec2 aim = enemyPoint(0.5f, 0.8f);
            EXPECT_NEAR(aim.x, centre.x, 1e-2);
            EXPECT_NEAR(aim.y, centre.y, 1e-2);
        }
    }
}

// With the bare eye and the finger alone, every hiding place can be brought under the crosshair
// and its enemy shot in the head, on every screen from square to 21:9 and upright: the panorama
// still covers the screen, and on the widest and tallest phones it is shown just large enough
// that the view reaches its ends. Tried on the shipped scene file and on one whose places sit in
// the panorama's corners.
TEST_F(ViewTest, EveryHidingPlaceComesUnderTheCrosshairOnEveryShape) {
    static constexpr ScreenShape kShapes[] = {
        {"1:1", {1080, 1080}},    {"4:3", {1024, 768}},   {"16:9", {1920, 1080}},      {"18:9", {2160, 1080}},
        {"19.5:9", {2340, 1080}}, {"20:9", {2400, 1080}}, {"2532x1170", {2532, 1170}}, {"21:9", {2520, 1080}},
        {"3:4", {768, 1024}},     {"9:16", {1080, 1920}}, {"9:19.5", {1080, 2340}},    {"9:20", {1080, 2400}},
        {"9:21", {1080, 2520}},
    };
    const std::string shipped = shippedText("minigames/minigame5.csb");
    std::smatch size;
    ASSERT_TRUE(std::regex_search(shipped, size,
                                  std::regex("name=\"background\"[^>]*width=\"(\\d+)\" height=\"(\\d+)\"")));
    const int width = std::stoi(size[1].str());
    const int height = std::stoi(size[2].str());
    ke::loadSpriteSheet("minigames/minigame5.plist");  // the enemy's frames, as the game loads them
    const ke::Size enemy = MiniGameFiveEnemy::standingSize();
    ASSERT_GT(enemy.width, 0);
    // Places 1 to 4 moved into the corners, their enemies half their size in from both edges.
    std::string corners = shipped;
    const ke::Vec2 inset(enemy.width, enemy.height);
    const ke::Vec2 cornerAt[] = {{inset.x, inset.y},
                                 {width - inset.x, inset.y},
                                 {inset.x, height - inset.y},
                                 {width - inset.x, height - inset.y}};
    for (int n = 1; n <= 4; ++n) {
        const ke::Vec2 at = cornerAt[n - 1];
        corners = std::regex_replace(
            corners, std::regex("(name=\"enemy_" + std::to_string(n) + "\") x=\"\\d+\" y=\"\\d+\""),
            "$1 x=\"" + std::to_string(at.x) + "\" y=\"" + std::to_string(at.y) + "\"");
    }
    const struct {
        const char* what;
        std::string scene;
    } files[] = {{"shipped", shipped}, {"places in the corners", corners}};

    for (const auto& file : files) {
        SCOPED_TRACE(file.what);
        useResources({{"minigames/minigame5.csb", file.scene}});
        for (const ScreenShape& shape : kShapes) {
            SCOPED_TRACE(shape.name);
            MiniGameFive* game = playOn(shape);
            ASSERT_NE(game, nullptr);
            const ke::Vec2 centre = game->convertToWorldSpace(game->getScreenCentre());
            for (int slot = 1; slot <= MiniGameFive::kHidingPlaces; ++slot) {
                SCOPED_TRACE(slot);
                ke::Node* place = game->getPanorama()->getChildByName("enemy_" + std::to_string(slot));
                ASSERT_NE(place, nullptr);
                MiniGameFiveEnemy* current = game->getCurrentEnemy();
                ASSERT_NE(current, nullptr);
                const ke::RefPtr<MiniGameFiveEnemy> keep(current);
                current->removeFromParent(false);
                place->addChild(current);

                // The finger goes as far as the head lies from the crosshair, in ten moves.
                const ke::Vec2 head = enemyPoint(0.5f, 0.8f);
                const ke::Vec2 from = centre;
                harness.press(from);
                for (int step = 1; step <= 10; ++step) {
                    harness.frames(1);
                    harness.move(from + (head - centre) * (static_cast<float>(step) / 10));
                }
                harness.release(from + (head - centre));
                harness.frames(1);
                const ke::Vec2 aim = enemyPoint(0.5f, 0.8f);
                EXPECT_NEAR(aim.x, centre.x, 0.5f);
                EXPECT_NEAR(aim.y, centre.y, 0.5f);
                expectCovers(shown(game));

                const int headShots = game->getHeadShots();
                ASSERT_TRUE(harness.tapNode("shoot_btn"));
                EXPECT_EQ(game->getHeadShots(), headShots + 1);
                harness.seconds(0.6);  // the rifle ready and the view's shake over
            }
        }
    }
}

TEST_F(ViewTest, ThePanelsKeepToTheScreensEdges) {
    for (const ScreenShape& shape : kScreenShapes) {
        SCOPED_TRACE(shape.name);
        MiniGameFive* game = playOn(shape);
        ASSERT_NE(game, nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        const struct {
            const char* child;
            ke::Vec2 at;
        } pins[] = {{"hp_head", {20, 20}},
                    {"hand", {visible.width / 2, 0}},
                    {"panel_shoot", {visible.width - 20, 20}},
                    {"kill_ListView", {visible.width, visible.height - 20}},
                    {"background", {visible.width / 2, visible.height / 2}}};
        for (const auto& pin : pins) {
            SCOPED_TRACE(pin.child);
            ke::Node* node = harness.find(pin.child);
            ASSERT_NE(node, nullptr);
            const ke::Vec2 at = node->getParent()->convertToWorldSpace(node->getPosition());
            EXPECT_NEAR(at.x, pin.at.x, 1e-3);
            EXPECT_NEAR(at.y, pin.at.y, 1e-3);
        }
        // The button panel's box lies inside the screen, above the crosshair and the scope.
        const ke::Rect panel = dynamic_cast<ke::Widget*>(harness.find("panel_shoot"))->getWorldBox();
        EXPECT_GE(panel.getMinX(), 0);
        EXPECT_LE(panel.getMaxX(), visible.width);
        EXPECT_EQ(harness.find("panel_shoot")->getParent(), game);
        EXPECT_EQ(harness.find("panel_shoot")->getLocalZOrder(), 2);
        EXPECT_EQ(game->getCrosshair()->getLocalZOrder(), 1);
    }
}

}  // namespace
