// Holding a finger down in the defence game: a shot every 0.1 s from the next tick, thirty bullets
// in three seconds, then nothing until the player lifts the finger, reloads and touches again; the
// reload hint on an empty magazine and during a reload; the reload button's rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/defence/defence_fixture.h"

namespace {

using FireTest = DefenceTest;

TEST_F(FireTest, AHeldFingerFiresEveryTenthOfASecondFromTheNextTickUntilTheMagazineIsEmpty) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(text("text_bullet"), "30/30");
    audio->clearCalls();
    harness.press(kEmptySpot);
    EXPECT_TRUE(game->getIsFiring());
    EXPECT_EQ(game->getBulletsLeft(), 30);  // the touch itself fires nothing
    const int first = framesUntil([game] { return game->getBulletsLeft() == 29; }, kFramesPerShot);
    ASSERT_GE(first, 1);
    EXPECT_EQ(text("text_bullet"), "29/30");
    // One shot per tick after that: 29 more in 2.9 s.
    harness.frames(29 * kFramesPerShot - 1);
    EXPECT_EQ(game->getBulletsLeft(), 1);
    harness.frames(1);
    EXPECT_EQ(game->getBulletsLeft(), 0);
    EXPECT_EQ(text("text_bullet"), "0/30");
    // Thirty misses, each one of the two ricochets, and both of them heard.
    EXPECT_EQ(effects("sound/sound13.wav") + effects("sound/sound14.wav"), 30);
    EXPECT_GT(effects("sound/sound13.wav"), 0);
    EXPECT_GT(effects("sound/sound14.wav"), 0);
    // The finger is still down: the next tick stops the gun, and nothing more happens.
    harness.frames(kFramesPerShot);
    EXPECT_FALSE(game->getIsFiring());
    EXPECT_EQ(game->getAimPoint(), ke::Vec2());
    harness.seconds(1);
    EXPECT_EQ(game->getBulletsLeft(), 0);
    EXPECT_EQ(effects("sound/sound08.wav"), 0);
    harness.release(kEmptySpot);
}

TEST_F(FireTest, LiftingTheFingerOrLosingTheTouchStopsTheGunAndMovingItMovesTheAim) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    harness.press(kEmptySpot);
    harness.frames(kFramesPerShot);
    harness.move({100, 650});
    EXPECT_EQ(game->getAimPoint(), ke::Vec2(100, 650));
    harness.release({100, 650});
    EXPECT_FALSE(game->getIsFiring());
    EXPECT_EQ(game->getAimPoint(), ke::Vec2());
    const int left = game->getBulletsLeft();
    harness.seconds(1);
    EXPECT_EQ(game->getBulletsLeft(), left);

    harness.press(kEmptySpot);
    harness.cancel(kEmptySpot);
    EXPECT_FALSE(game->getIsFiring());
    harness.seconds(1);
    EXPECT_EQ(game->getBulletsLeft(), left);
}

TEST_F(FireTest, AnEmptyMagazineShowsTheHintUntilTheReloadAnimationHasEnded) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    harness.press(kEmptySpot);
    harness.seconds(3.2);
    harness.release(kEmptySpot);
    ASSERT_EQ(game->getBulletsLeft(), 0);
    audio->clearCalls();

    harness.tap(kEmptySpot);
    EXPECT_FALSE(game->getIsFiring());
    EXPECT_EQ(showing("minigames/_reload_bullet.png"), 1);
    EXPECT_EQ(effects("sound/sound08.wav"), 1);
    harness.seconds(0.85);  // it grows for 0.4 s, fades for 0.4 s and goes
    EXPECT_EQ(showing("minigames/_reload_bullet.png"), 0);

    ASSERT_TRUE(harness.tapNode("sprite_reload"));
    EXPECT_EQ(game->getBulletsLeft(), MiniGameFour::kReloading);
    EXPECT_EQ(effects("sound/sound03.wav"), 1);
    // During the reload the magazine counts as empty: a touch only shows the hint.
    harness.tap(kEmptySpot);
    EXPECT_FALSE(game->getIsFiring());
    EXPECT_EQ(effects("sound/sound08.wav"), 2);
    EXPECT_EQ(text("text_bullet"), "0/30");
    // Full again on the animation's last frame, counted from the tap on the button.
    harness.frames(kReloadFrames - 3);
    EXPECT_EQ(game->getBulletsLeft(), MiniGameFour::kReloading);
    harness.frames(1);
    EXPECT_EQ(game->getBulletsLeft(), 30);
    EXPECT_EQ(text("text_bullet"), "30/30");
    ASSERT_TRUE(shootAt(kEmptySpot));
    EXPECT_EQ(game->getBulletsLeft(), 29);
}

TEST_F(FireTest, ReloadDoesNothingOnAFullMagazineAndATapDuringAReloadStartsItAgain) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    audio->clearCalls();
    ASSERT_TRUE(harness.tapNode("sprite_reload"));
    EXPECT_EQ(game->getBulletsLeft(), 30);
    EXPECT_FALSE(game->getIsFiring());  // the button's touch never fires
    EXPECT_EQ(effects("sound/sound03.wav"), 0);

    ASSERT_TRUE(shootAt(kEmptySpot));
    ASSERT_TRUE(harness.tapNode("sprite_reload"));
    harness.frames(30);
    ASSERT_TRUE(harness.tapNode("sprite_reload"));
    EXPECT_EQ(effects("sound/sound03.wav"), 2);
    harness.frames(kReloadFrames - 2);
    EXPECT_EQ(game->getBulletsLeft(), MiniGameFour::kReloading);
    harness.frames(1);
    EXPECT_EQ(game->getBulletsLeft(), 30);
}

// The flash at the muzzle grows fivefold in a tenth of a second, lighting up in its first half and
// going out in its second.
TEST_F(FireTest, TheMuzzleFlashGrowsFivefoldAndFlashesOnAndOffInATenthOfASecond) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    ke::Node* flash = harness.find("hand/fire_1");
    ASSERT_NE(flash, nullptr);
    harness.press(kEmptySpot);
    ASSERT_GE(framesUntil([game] { return game->getBulletsLeft() == 29; }, kFramesPerShot), 0);
    harness.release(kEmptySpot);
    std::vector<float> scales;
    std::vector<int> opacities;
    for (int frame = 0; frame < 8; ++frame) {
        scales.push_back(flash->getScaleX());
        opacities.push_back(flash->getOpacity());
        harness.frames(1);
    }
    // Frame by frame: the scale climbs evenly to 5 and stays; the light peaks halfway and is out
    // at the end.
    const size_t top =
        static_cast<size_t>(std::max_element(opacities.begin(), opacities.end()) - opacities.begin());
    EXPECT_EQ(opacities[top], 255);
    const size_t full = static_cast<size_t>(std::find(scales.begin(), scales.end(), 5.0f) - scales.begin());
    ASSERT_LT(full, scales.size()) << "it never grew to five times its size";
    EXPECT_EQ(full - top, 3u) << "the light peaks half way through the growth";
    EXPECT_EQ(opacities[full], 0);
    for (size_t k = 1; k <= full; ++k) {
        EXPECT_GT(scales[k], scales[k - 1]);
    }
    EXPECT_NEAR(scales[full - 3], 3.0f, 0.01f);
}

}  // namespace
