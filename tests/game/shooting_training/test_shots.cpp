// Shooting training's gun: points by where a shot lands (100 at the centre, 1 at a corner), nice
// shots above 84 with their sound, the floating points and the shards of the broken target, the
// shot and miss sounds, the hand's recoil, ten bullets, the blinking prompt of an empty magazine
// and the instant reload.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/core/director.h"
#include "tests/game/shooting_training/shooting_training_fixture.h"

namespace {

using ShotsTest = ShootingTrainingTest;

TEST_F(ShotsTest, PointsFallFromTheCentreToACornerAndNeverBelowOne) {
    const struct {
        double distance;  // out of a half diagonal of 100
        int points;
    } cases[] = {{0, 100}, {14.5, 85}, {15.5, 84}, {50, 50}, {99.5, 1}, {100, 1}, {140, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_EQ(MiniGameTwo::pointsForShot(c.distance, 100), c.points);
    }
}

TEST_F(ShotsTest, AHitScoresByItsPlaceOnTheDrawnTargetAndNiceShotsSoundTheirChime) {
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    ke::Node* background = harness.find("background");
    ASSERT_NE(background, nullptr);
    // Where on the target (a share of the way from its centre to its top-right corner).
    const struct {
        float towardCorner;
        int points;
        bool nice;
    } cases[] = {
        {0, 100, true}, {0.145f, 85, true}, {0.155f, 84, false}, {0.5f, 50, false}, {0.999f, 1, false}};
    const std::set<std::string> shotSounds = {"sound/sound04.wav", "sound/sound05.wav", "sound/sound06.wav",
                                              "sound/sound07.wav"};
    int score = 0;
    int nice = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.towardCorner);
        ASSERT_FALSE(game->getShownTargets().empty());
        ke::Sprite* target = game->getShownTargets().front().get();
        const ke::Vec2 at = pointOn(target, c.towardCorner, c.towardCorner);
        const ke::Rect stood = target->getBoundingBox();
        audio->clearCalls();
        shoot(at);
        score += c.points;
        nice += c.nice ? 1 : 0;
        EXPECT_EQ(game->getScore(), score);
        EXPECT_EQ(game->getNiceShots(), nice);
        EXPECT_EQ(effects("sound/sound10.wav"), c.nice ? 1 : 0);
        int shots = 0;
        for (const std::string& sound : shotSounds) {
            shots += effects(sound);
        }
        EXPECT_EQ(shots, 1);

        // The points float up 20 points from the shot over half a second and go.
        ASSERT_EQ(floatingPoints().size(), 1u);
        ke::Label* points = floatingPoints().front();
        EXPECT_EQ(points->getString(), std::to_string(c.points));
        EXPECT_EQ(points->getPosition(), at);
        // The target breaks where it stood, at its size, and the shards fade away.
        const std::vector<ke::Sprite*> shards = spritesShowing(background, kBreakFrame);
        ASSERT_EQ(shards.size(), 1u);
        EXPECT_EQ(shards.front()->getParent(), background);
        EXPECT_NEAR(shards.front()->getBoundingBox().getMidX(), stood.getMidX(), 1e-3);
        EXPECT_NEAR(shards.front()->getBoundingBox().getMidY(), stood.getMidY(), 1e-3);
        EXPECT_NEAR(shards.front()->getBoundingBox().size.width, stood.size.width, 1e-3);
        harness.frames(15);
        EXPECT_NEAR(points->getPositionY(), at.y + 10, 1e-2);
        EXPECT_LT(shards.front()->getOpacity(), 255);
        EXPECT_GT(shards.front()->getOpacity(), 0);
        harness.frames(16);
        EXPECT_TRUE(floatingPoints().empty());
        EXPECT_TRUE(spritesShowing(background, kBreakFrame).empty());
    }
    EXPECT_EQ(game->getHits(), 5);
}

TEST_F(ShotsTest, EveryShotCostsABulletAndKicksTheHandAndAMissCostsNothingMore) {
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    ke::Node* hand = harness.find("sprite_hand");
    ASSERT_NE(hand, nullptr);
    const ke::Vec2 rest = hand->getPosition();
    const std::vector<int> standing = shown();
    for (int shot = 1; shot <= 10; ++shot) {
        SCOPED_TRACE(shot);
        audio->clearCalls();
        shoot(emptySpot());
        EXPECT_EQ(text("text_bullet"), std::to_string(10 - shot) + "/10");
        EXPECT_EQ(effects("sound/sound13.wav") + effects("sound/sound14.wav"), 1);
        EXPECT_EQ(audio->describeCalls().size(), 1u);
        // Down and to the right over a tenth of a second, overshooting the 30 points before it
        // settles on them, then back over the next.
        float farthest = rest.x;
        for (int frame = 0; frame < 6; ++frame) {
            harness.frames(1);
            farthest = std::max(farthest, hand->getPositionX());
        }
        EXPECT_GT(farthest, rest.x + 30 + 1);
        EXPECT_NEAR(hand->getPositionX(), rest.x + 30, 1e-3);
        EXPECT_NEAR(hand->getPositionY(), rest.y - 30, 1e-3);
        harness.frames(6);
        EXPECT_NEAR(hand->getPositionX(), rest.x, 1e-3);
        EXPECT_NEAR(hand->getPositionY(), rest.y, 1e-3);
    }
    EXPECT_EQ(game->getHits(), 0);
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(shown(), standing);
}

TEST_F(ShotsTest, AnEmptyMagazineFiresNothingAndBlinksThePromptTheReloadRefillsAtOnce) {
    MiniGameTwo* game = play();
    ASSERT_NE(game, nullptr);
    ke::Node* hand = harness.find("sprite_hand");
    ASSERT_NE(hand, nullptr);
    const ke::Vec2 rest = hand->getPosition();
    for (int shot = 0; shot < 10; ++shot) {
        shoot(emptySpot());
    }
    harness.seconds(0.3);
    ASSERT_EQ(text("text_bullet"), "0/10");

    // A tap on a target with the magazine empty: no shot, no recoil, the prompt and its click.
    audio->clearCalls();
    ASSERT_FALSE(game->getShownTargets().empty());
    shoot(ke::testing::Harness::centreOf(game->getShownTargets().front().get()));
    EXPECT_EQ(game->getHits(), 0);
    EXPECT_EQ(text("text_bullet"), "0/10");
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(hand->getPositionX(), rest.x, 1e-3);
    EXPECT_NEAR(hand->getPositionY(), rest.y, 1e-3);
    EXPECT_EQ(audio->describeCalls(), std::vector<std::string>{"effect sound/sound08.wav"});
    const std::vector<ke::Sprite*> prompts = spritesShowing(game, kPromptFrame);
    ASSERT_EQ(prompts.size(), 1u);
    const ke::Size visible = ke::Director::get().getVisibleSize();
    EXPECT_EQ(prompts.front()->getPosition(), ke::Vec2(visible.width / 2, visible.height * 5 / 6));
    // It blinks three times in its half second.
    int hiddenFrames = 0;
    int blinks = 0;
    bool wasVisible = true;
    for (int frame = 0; frame < 29; ++frame) {
        harness.frames(1);
        const bool visibleNow = spritesShowing(game, kPromptFrame).front()->isVisible();
        hiddenFrames += visibleNow ? 0 : 1;
        blinks += wasVisible && !visibleNow ? 1 : 0;
        wasVisible = visibleNow;
    }
    EXPECT_GE(hiddenFrames, 3);
    EXPECT_EQ(blinks, 3);
    harness.frames(2);
    EXPECT_TRUE(spritesShowing(game, kPromptFrame).empty());

    // The reload button: ten bullets at once, its click, and nothing fired.
    audio->clearCalls();
    ASSERT_TRUE(harness.tapNode("sprite_reload"));
    EXPECT_EQ(text("text_bullet"), "10/10");
    EXPECT_EQ(audio->describeCalls(), std::vector<std::string>{"effect sound/sound03.wav"});
    EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
    shoot(emptySpot());
    shoot(emptySpot());
    // And with bullets still in the magazine it tops it up just the same.
    ASSERT_TRUE(harness.tapNode("sprite_reload"));
    EXPECT_EQ(text("text_bullet"), "10/10");
    EXPECT_EQ(game->getBullets(), 10);
}

}  // namespace
