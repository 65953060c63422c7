// The shapes of the animations a player of hostage rescue sees, on the virtual clock: the hand's
// recoil, an enemy's fall, a hostage's hit and the reload prompt's blinks.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/base/ref.h"
#include "tests/game/hostage_rescue/hostage_rescue_fixture.h"

namespace {

struct Sample {
    ke::Vec2 position;
    float rotation = 0;
    float scale = 1;
    uint8_t opacity = 255;
    bool visible = true;
    bool onStage = true;
};

class AnimationShapesTest : public HostageRescueTest {
  protected:
    // The target a tap at the point would hit.
    static ke::Sprite* targetAt(const ke::Vec2& at) {
        ke::Touch touch;
        touch.location = at;
        return game()->getTouchedTarget(&touch);
    }

    // The node as it is now, then after each of frames more frames.
    std::vector<Sample> follow(const ke::Node* node, int frames) {
        std::vector<Sample> samples;
        for (int frame = 0; frame <= frames; ++frame) {
            if (frame > 0) {
                harness.frames(1);
            }
            samples.push_back({node->getPosition(), node->getRotation(), node->getScale(), node->getOpacity(),
                               node->isVisible(), node->getParent() != nullptr});
        }
        return samples;
    }
};

TEST_F(AnimationShapesTest, TheHandKicks15To20PointsRightAndDownAnd3To8DegreesThenComesBack) {
    ASSERT_NE(play(), nullptr);
    ke::Node* hand = harness.find("sprite_hand");
    ASSERT_NE(hand, nullptr);
    const ke::Vec2 rest = hand->getPosition();
    for (int shot = 0; shot < 5; ++shot) {
        SCOPED_TRACE(shot);
        harness.press(kEmptySpot);
        const std::vector<Sample> samples = follow(hand, 6);
        harness.release(kEmptySpot);
        float right = 0, down = 0, tilt = 0;
        for (const Sample& s : samples) {
            right = std::max(right, s.position.x - rest.x);
            down = std::max(down, rest.y - s.position.y);
            tilt = std::max(tilt, s.rotation);
        }
        EXPECT_GE(right, 15 - 1e-3);
        EXPECT_LE(right, 20 + 1e-3);
        EXPECT_GE(down, 15 - 1e-3);
        EXPECT_LE(down, 20 + 1e-3);
        EXPECT_GE(tilt, 3 - 1e-3);
        EXPECT_LE(tilt, 8 + 1e-3);
        EXPECT_NEAR(samples.back().position.x, rest.x, 1e-3);
        EXPECT_NEAR(samples.back().position.y, rest.y, 1e-3);
        EXPECT_NEAR(samples.back().rotation, 0, 1e-3);
    }
}

// Hit, an enemy jumps up 10 to 20 points and aside by as many points as it tilts in degrees (up to
// 10), then sinks 20 points over a second, slowly at first, fading out, and goes.
TEST_F(AnimationShapesTest, AShotEnemyJumpsThenSinksSlowlyAtFirstWhileFadingAndGoes) {
    ASSERT_NE(play(), nullptr);
    ASSERT_TRUE(framesUntil([] { return aimAt(MiniGameOne::kEnemyTag).has_value(); }, 240) >= 0);
    const ke::Vec2 at = *aimAt(MiniGameOne::kEnemyTag);
    const ke::RefPtr<ke::Sprite> enemy(targetAt(at));
    ASSERT_NE(enemy.get(), nullptr);
    const ke::Vec2 start = enemy->getPosition();
    const float startTilt = enemy->getRotation();
    harness.press(at);
    const std::vector<Sample> samples = follow(enemy.get(), 70);
    harness.release(at);

    const auto peak = std::max_element(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) {
        return a.position.y < b.position.y;
    });
    const float rise = peak->position.y - start.y;
    const float aside = peak->position.x - start.x;
    EXPECT_GE(rise, 10 - 1e-3);
    EXPECT_LE(rise, 20 + 1e-3);
    EXPECT_LE(std::abs(aside), 10 + 1e-3);
    EXPECT_NEAR(peak->rotation - startTilt, aside, 1e-3);
    EXPECT_LE(peak - samples.begin(), 4);  // the jump takes 0.05 s

    // Half way through the sinking it has gone down well under half the way (an ease in).
    const Sample& halfway = *(peak + 30);
    const float sunk = peak->position.y - halfway.position.y;
    EXPECT_GT(sunk, 0.2f * 20);
    EXPECT_LT(sunk, 0.4f * 20);
    EXPECT_GT(halfway.opacity, 100);
    EXPECT_LT(halfway.opacity, 160);

    const auto last =
        std::find_if(samples.begin(), samples.end(), [](const Sample& s) { return !s.onStage; });
    ASSERT_NE(last, samples.end()) << "the enemy never left the stage";
    // Its last frame on the stage is one frame short of the whole way down and the whole fade.
    const Sample& before = *(last - 1);
    EXPECT_NEAR(before.position.y, peak->position.y - 20, 0.6);
    EXPECT_LT(before.opacity, 8);
}

// Hit, a hostage turns 45 degrees and grows to eight times its size in a tenth of a second, and
// then leaves the targets.
TEST_F(AnimationShapesTest, AShotHostageTurnsAQuarterOfARightAngleAndGrowsEightfoldInATenthOfASecond) {
    ASSERT_NE(play(), nullptr);
    std::optional<ke::Vec2> at;
    for (int tries = 0; tries < 30 && !at; ++tries) {
        at = aimAt(MiniGameOne::kHostageTag);
        if (!at) {
            ASSERT_TRUE(kill());
        }
    }
    ASSERT_TRUE(at.has_value()) << "no hostage came";
    const ke::RefPtr<ke::Sprite> hostage(targetAt(*at));
    ASSERT_NE(hostage.get(), nullptr);
    const float scale = hostage->getScale();
    const float tilt = hostage->getRotation();
    harness.press(*at);
    const std::vector<Sample> samples = follow(hostage.get(), 8);
    harness.release(*at);

    // Half way, half the turn and half the growth: both go evenly.
    EXPECT_NEAR(samples[3].rotation - tilt, 22.5f, 1e-2);
    EXPECT_NEAR(samples[3].scale, scale * 4.5f, 1e-2);
    EXPECT_NEAR(samples[6].rotation - tilt, 45, 1e-2);
    EXPECT_NEAR(samples[6].scale, scale * 8, 1e-2);
    const std::vector<ke::RefPtr<ke::Sprite>>& targets = game()->getTargets();
    EXPECT_EQ(std::find(targets.begin(), targets.end(), hostage), targets.end());
}

// With the magazine empty a tap shows the reload prompt, which blinks three times in half a second
// and goes.
TEST_F(AnimationShapesTest, TheReloadPromptBlinksThreeTimesInHalfASecondAndGoes) {
    ASSERT_NE(play(), nullptr);
    for (int shot = 0; shot < 10; ++shot) {
        harness.tap(kEmptySpot);
        harness.frames(6);
    }
    ASSERT_TRUE(spritesShowing(kPromptFrame).empty());
    harness.press(kEmptySpot);
    ASSERT_EQ(spritesShowing(kPromptFrame).size(), 1u);
    const ke::RefPtr<ke::Sprite> prompt(spritesShowing(kPromptFrame).front());
    const std::vector<Sample> samples = follow(prompt.get(), 31);
    harness.release(kEmptySpot);
    int hidings = 0;
    for (size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].onStage && samples[i - 1].visible && !samples[i].visible) {
            ++hidings;
        }
    }
    EXPECT_EQ(hidings, 3);
    EXPECT_FALSE(samples.back().onStage);
}

}  // namespace
