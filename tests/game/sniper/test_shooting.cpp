// The sniper game's shots: what the crosshair must lie on for a body hit and for a head shot,
// what each scores with the head-shot streak, the kill feed, the rate of fire the hand's animation
// sets, the next enemy in another hiding place at once, and the scope that closes after a shot.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/widgets.h"
#include "tests/game/sniper/sniper_fixture.h"

namespace {

using ShootingTest = SniperTest;

enum class Outcome { kMiss, kBody, kHead };

TEST_F(ShootingTest, TheShotAndHeadBandsAtTheirEdges) {
    // Fractions of the enemy's box from its lower-left corner. The body band is the middle three
    // fifths across, from an eighth under the top down without end; the head is the middle fifth
    // across, from a quarter under the top to an eighth under it.
    constexpr float e = 0.01f;
    const struct {
        const char* what;
        float fx;
        float fy;
        Outcome outcome;
    } cases[] = {
        {"the chest", 0.5f, 0.5f, Outcome::kBody},
        {"the body band's left edge", 0.2f + e, 0.5f, Outcome::kBody},
        {"just left of it", 0.2f - e, 0.5f, Outcome::kMiss},
        {"the body band's right edge", 0.8f - e, 0.5f, Outcome::kBody},
        {"just right of it", 0.8f + e, 0.5f, Outcome::kMiss},
        {"the top of the band, at the side", 0.25f, 0.875f - e, Outcome::kBody},
        {"over the head", 0.5f, 0.875f + e, Outcome::kMiss},
        {"below the feet, in the middle", 0.5f, -0.5f, Outcome::kBody},
        {"below the feet, to the side", 0.1f, -0.5f, Outcome::kMiss},
        {"the head's top edge", 0.5f, 0.875f - e, Outcome::kHead},
        {"the head's bottom edge", 0.5f, 0.75f + e, Outcome::kHead},
        {"just under the head", 0.5f, 0.75f - e, Outcome::kBody},
        {"the head's left edge", 0.4f + e, 0.8f, Outcome::kHead},
        {"beside the head", 0.4f - e, 0.8f, Outcome::kBody},
        {"the head's right edge", 0.6f - e, 0.8f, Outcome::kHead},
        {"the other side of it", 0.6f + e, 0.8f, Outcome::kBody},
    };
    ASSERT_NE(play(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int kills = game()->getKills();
        const int headShots = game()->getHeadShots();
        MiniGameFiveEnemy* enemy = game()->getCurrentEnemy();
        ASSERT_NE(enemy, nullptr);
        shootAt(c.fx, c.fy);
        const Outcome outcome = game()->getKills() == kills          ? Outcome::kMiss
                                : game()->getHeadShots() > headShots ? Outcome::kHead
                                                                     : Outcome::kBody;
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(enemy->getHitFlag(), static_cast<int>(c.outcome));
        EXPECT_EQ(game()->getCurrentEnemy() != enemy, c.outcome != Outcome::kMiss);
        harness.frames(kShootFrames + 1);
    }
}

TEST_F(ShootingTest, HeadShotsInARowScoreMoreABodyKillEndsTheStreakAMissDoesNot) {
    ASSERT_NE(play(), nullptr);
    const struct {
        Outcome shot;
        int points;
        int streak;
    } shots[] = {{Outcome::kHead, 30, 1}, {Outcome::kHead, 40, 2}, {Outcome::kMiss, 0, 2},
                 {Outcome::kHead, 50, 3}, {Outcome::kBody, 10, 0}, {Outcome::kHead, 30, 1}};
    int score = 0;
    for (const auto& shot : shots) {
        const float fy = shot.shot == Outcome::kHead ? 0.8f : shot.shot == Outcome::kBody ? 0.5f : 2.0f;
        shootAndReload(0.5f, fy);
        score += shot.points;
        EXPECT_EQ(game()->getScore(), score);
        EXPECT_EQ(game()->getHeadShotStreak(), shot.streak);
    }
    EXPECT_EQ(game()->getKills(), 5);
    EXPECT_EQ(game()->getHeadShots(), 4);
    EXPECT_EQ(effects("sound/sound10.wav"), 4);
    EXPECT_EQ(effects("sound/sound12.wav"), 5);
    EXPECT_EQ(effects("sound/sound24.wav"), 5);
}

// What the player hears as the shot goes off: a miss one of two ricochets, each of them in time;
// a hit both impacts; a head shot its own sound first.
TEST_F(ShootingTest, EachShotPlaysTheSoundsOfWhatItHit) {
    ASSERT_NE(play(), nullptr);
    const std::vector<std::string> hit = {"sound/sound12.wav", "sound/sound24.wav"};
    const std::vector<std::string> headShot = {"sound/sound10.wav", "sound/sound12.wav", "sound/sound24.wav"};
    std::set<std::string> missSounds;
    for (int i = 0; i < 30; ++i) {
        audio->clearCalls();
        shootAt(0.5f, 2.0f);  // over its head
        const std::vector<std::string> played = playedEffects();
        ASSERT_EQ(played.size(), 1u);
        missSounds.insert(played.front());
        harness.frames(kShootFrames + 1);
    }
    EXPECT_EQ(missSounds, (std::set<std::string>{"sound/sound13.wav", "sound/sound14.wav"}));
    for (const bool head : {false, true}) {
        SCOPED_TRACE(head ? "head shot" : "body hit");
        audio->clearCalls();
        shootAt(0.5f, head ? 0.8f : 0.5f);
        EXPECT_EQ(playedEffects(), head ? headShot : hit);
        harness.frames(kShootFrames + 1);
    }
}

TEST_F(ShootingTest, TheKillFeedShowsSevenAtMostAndLosesOneEveryFiveSeconds) {
    ASSERT_NE(play(), nullptr);
    ke::ListView* feed = game()->getKillList();
    ASSERT_NE(feed, nullptr);
    shootAndReload(0.5f, 0.8f);  // a head shot: the mark and the bonus
    ke::Node* first = feed->getItem(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->getChildByName("head")->isVisible());
    EXPECT_TRUE(first->getChildByName("buffText")->isVisible());
    shootAndReload(0.5f, 0.5f);  // a body kill: neither
    ke::Node* second = feed->getItem(1);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->getChildByName("head")->isVisible());
    EXPECT_FALSE(second->getChildByName("buffImage")->isVisible());
    for (int i = 0; i < 7; ++i) {
        shootAndReload(0.5f, 0.5f);
    }
    EXPECT_EQ(feed->getItemCount(), 7u);
    ke::Node* oldest = feed->getItem(0);
    harness.seconds(5);
    ASSERT_EQ(feed->getItemCount(), 6u);
    EXPECT_NE(feed->getItem(0), oldest);
    harness.seconds(5);
    EXPECT_EQ(feed->getItemCount(), 5u);
}

TEST_F(ShootingTest, TheHandsAnimationSetsTheRateOfFire) {
    ASSERT_NE(play(), nullptr);
    shootAt(0.5f, 2.0f);  // a miss
    ASSERT_TRUE(game()->isShootingNow());
    harness.frames(kShootFrames - 2);
    const int kills = game()->getKills();
    shootAt(0.5f, 0.5f);  // too soon: nothing happens
    EXPECT_EQ(game()->getKills(), kills);
    harness.frames(3);
    EXPECT_FALSE(game()->isShootingNow());
    shootAt(0.5f, 0.5f);
    EXPECT_EQ(game()->getKills(), kills + 1);
}

TEST_F(ShootingTest, TheNextEnemyTakesAnotherHidingPlaceAtOnceAndInTimeEveryPlaceAndHitSpacingComes) {
    ASSERT_NE(play(), nullptr);
    std::set<int> used;
    std::set<int> spacings{game()->getCurrentEnemy()->getHitEvery()};
    for (int i = 0; i < 150; ++i) {
        const int last = game()->getLastSlot();
        MiniGameFiveEnemy* hit = game()->getCurrentEnemy();
        shootAndReload(0.5f, 0.5f);
        ASSERT_NE(game()->getCurrentEnemy(), nullptr);
        EXPECT_NE(game()->getCurrentEnemy(), hit);
        EXPECT_NE(game()->getLastSlot(), last);
        EXPECT_GE(game()->getLastSlot(), 1);
        EXPECT_LE(game()->getLastSlot(), MiniGameFive::kHidingPlaces);
        EXPECT_EQ(game()->getCurrentEnemy()->getParent()->getName(),
                  "enemy_" + std::to_string(game()->getLastSlot()));
        used.insert(game()->getLastSlot());
        spacings.insert(game()->getCurrentEnemy()->getHitEvery());
    }
    // Any of the other ten may come next, and each enemy hurts every 2nd to every 5th action.
    EXPECT_EQ(used.size(), static_cast<size_t>(MiniGameFive::kHidingPlaces));
    EXPECT_EQ(spacings, (std::set<int>{2, 3, 4, 5}));
}

TEST_F(ShootingTest, EveryShotInTheScopeClosesItHalfASecondLater) {
    ASSERT_NE(play(), nullptr);
    ke::Sprite* scope = game()->getScopeOverlay();
    ASSERT_NE(scope, nullptr);
    ASSERT_TRUE(harness.tapNode("aim_btn"));
    ASSERT_TRUE(game()->isScopeOn());
    EXPECT_TRUE(scope->isVisible());
    EXPECT_FALSE(game()->getCrosshair()->isVisible());
    EXPECT_FALSE(harness.find("hand_rifle"));
    ASSERT_TRUE(harness.tapNode("shoot_btn"));
    harness.seconds(0.4);
    EXPECT_TRUE(game()->isScopeOn());
    EXPECT_NE(scope->getPosition(), game()->getScreenCentre());  // it kicks with the shot
    harness.seconds(0.15);
    EXPECT_FALSE(game()->isScopeOn());
    EXPECT_FALSE(scope->isVisible());
    EXPECT_TRUE(game()->getCrosshair()->isVisible());
    EXPECT_TRUE(harness.find("hand_rifle"));
    EXPECT_FLOAT_EQ(game()->getPanorama()->getScaleX(), game()->getViewScale());
    EXPECT_NEAR(scope->getPositionX(), game()->getScreenCentre().x, 1e-3);
    EXPECT_NEAR(scope->getPositionY(), game()->getScreenCentre().y, 1e-3);
}

TEST_F(ShootingTest, TheHeadShotBannerStandsInTheMiddleOfEveryShape) {
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        ASSERT_NE(playOn(shape), nullptr);
        const ke::Size visible = ke::Director::get().getVisibleSize();
        shootAt(0.5f, 0.8f);
        ASSERT_EQ(game()->getHeadShots(), 1);
        const ke::SpriteFrame* frame = ke::SpriteFrameCache::get().getSpriteFrameByName(kBannerFrame);
        const ke::Sprite* banner = nullptr;
        for (ke::Node* child : game()->getChildren()) {
            auto* sprite = dynamic_cast<ke::Sprite*>(child);
            banner = sprite && frame && sprite->getSpriteFrame() == frame ? sprite : banner;
        }
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(gametest::onScreen(banner), ke::Vec2(visible.width / 2, visible.height / 2));
    }
}

}  // namespace
