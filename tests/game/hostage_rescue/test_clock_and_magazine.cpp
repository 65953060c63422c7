// Hostage rescue, the clock and the gun: "1:00" through the countdown, sixty once-a-second ticks
// that end on 00:00, ten bullets a magazine, the hand's recoil, the shot sounds, the blinking reload
// prompt and the reload animation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "tests/game/hostage_rescue/hostage_rescue_fixture.h"

namespace {

constexpr int kFramesPerSecond = 60;

using ClockTest = HostageRescueTest;

TEST_F(ClockTest, PlayLastsSixtySecondsAndEndsOnTheTickThatShowsZero) {
    TovikManager::getInstance()->setBoolForKey(kTutorialKey, true);
    MiniGameOne* game = open();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->getChildByTag(MiniGameOne::kCountdownTag), nullptr);
    EXPECT_EQ(text("text_timer"), "1:00");
    EXPECT_TRUE(game->getTargets().empty());
    ASSERT_TRUE(finishCountdown());
    EXPECT_EQ(game->getTargets().size(), 6u);

    // Every change of the timer label, with the frame it came on and whether the board was up.
    struct Tick {
        int frame;
        std::string shown;
        bool board;
    };
    std::vector<Tick> ticks;
    std::string shown = text("text_timer");
    EXPECT_EQ(shown, "1:00");
    for (int frame = 1; frame <= 62 * kFramesPerSecond; ++frame) {
        harness.frames(1);
        if (text("text_timer") != shown) {
            shown = text("text_timer");
            ticks.push_back({frame, shown, game->getChildByTag(MiniGameOne::kBoardTag) != nullptr});
        }
    }
    ASSERT_EQ(ticks.size(), 60u);
    // The clock is started from inside the countdown's last animation step; its first second is
    // a whole second of frames from there.
    EXPECT_EQ(ticks.front().frame, kFramesPerSecond);
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(i);
        char expected[16];
        std::snprintf(expected, sizeof expected, "00:%02d", 59 - static_cast<int>(i));
        EXPECT_EQ(ticks[i].shown, expected);
        EXPECT_EQ(ticks[i].board, i + 1 == ticks.size());
        if (i > 0) {
            EXPECT_EQ(ticks[i].frame - ticks[i - 1].frame, kFramesPerSecond);
        }
    }
    // Over: the clock has stopped and the gun no longer fires.
    EXPECT_EQ(game->getTimeLeft(), 0);
    harness.tap(kEmptySpot);
    EXPECT_EQ(text("text_bullet"), "10/10");
}

using MagazineTest = HostageRescueTest;

TEST_F(MagazineTest, TenShotsEmptyTheMagazineAndTheEleventhOnlyRecoilsAndPrompts) {
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    ke::Node* hand = harness.find("sprite_hand");
    ASSERT_NE(hand, nullptr);
    const ke::Vec2 rest = hand->getPosition();
    EXPECT_EQ(text("text_bullet"), "10/10");

    for (int shot = 1; shot <= 11; ++shot) {
        SCOPED_TRACE(shot);
        audio->clearCalls();
        harness.tap(kEmptySpot);
        // Every tap kicks the hand down and to the right and tilts it, then brings it back.
        EXPECT_GT(hand->getPositionX(), rest.x);
        EXPECT_LT(hand->getPositionY(), rest.y);
        EXPECT_GT(hand->getRotation(), 0);
        harness.frames(6);
        EXPECT_NEAR(hand->getPositionX(), rest.x, 1e-3);
        EXPECT_NEAR(hand->getPositionY(), rest.y, 1e-3);
        EXPECT_NEAR(hand->getRotation(), 0, 1e-3);
        const int left = std::max(10 - shot, 0);
        EXPECT_EQ(text("text_bullet"), std::to_string(left) + "/10");
        EXPECT_EQ(effects("sound/sound08.wav"), shot == 11 ? 1 : 0);
        EXPECT_EQ(effects("sound/sound13.wav") + effects("sound/sound14.wav"), shot == 11 ? 0 : 1);
    }
    // The prompt blinks three times over half a second and goes.
    ASSERT_EQ(spritesShowing(kPromptFrame).size(), 1u);
    ke::Sprite* prompt = spritesShowing(kPromptFrame).front();
    EXPECT_EQ(prompt->getPosition(), ke::Vec2(1024 / 2.0f, 768 * 5 / 6.0f));
    int hiddenFrames = 0;
    for (int frame = 0; frame < 20; ++frame) {
        harness.frames(1);
        hiddenFrames += prompt->isVisible() ? 0 : 1;
    }
    EXPECT_GT(hiddenFrames, 0);
    harness.frames(15);
    EXPECT_TRUE(spritesShowing(kPromptFrame).empty());
}

// A hit sounds one of four shots, drawn afresh each time; a kill adds the enemy going down, a
// hostage hit the hostage's cry.
TEST_F(MagazineTest, EveryHitSoundsOneOfFourShotsAndWhatWasHit) {
    const std::set<std::string> shots = {"sound/sound04.wav", "sound/sound05.wav", "sound/sound06.wav",
                                         "sound/sound07.wav"};
    MiniGameOne* game = play();
    ASSERT_NE(game, nullptr);
    // Taps the target and gives the one shot sound it made ("" when not exactly one).
    auto hit = [this, &shots](const ke::Vec2& at) {
        audio->clearCalls();
        harness.press(at);
        harness.release(at);
        std::string heard;
        int count = 0;
        for (const std::string& shot : shots) {
            count += effects(shot);
            heard = effects(shot) > 0 ? shot : heard;
        }
        return count == 1 ? heard : "";
    };
    std::set<std::string> heard;
    for (int enemy = 0; enemy < 24; ++enemy) {
        SCOPED_TRACE(enemy);
        if (game->getBullets() == 0) {
            ASSERT_TRUE(reload());
        }
        ASSERT_GE(framesUntil([] { return aimAt(MiniGameOne::kEnemyTag).has_value(); }, 240), 0);
        heard.insert(hit(*aimAt(MiniGameOne::kEnemyTag)));
        EXPECT_EQ(effects("sound/sound24.wav"), 1);
        EXPECT_EQ(effects("sound/sound16.wav"), 0);
    }
    EXPECT_EQ(heard, shots);

    // Kills bring new targets, and with them hostages.
    std::optional<ke::Vec2> hostage;
    for (int i = 0; i < 30 && !hostage; ++i) {
        if (game->getBullets() == 0) {
            ASSERT_TRUE(reload());
        }
        hostage = aimAt(MiniGameOne::kHostageTag);
        if (!hostage) {
            ASSERT_TRUE(kill());
        }
    }
    ASSERT_TRUE(hostage);
    EXPECT_THAT(shots, ::testing::Contains(hit(*hostage)));
    EXPECT_EQ(effects("sound/sound16.wav"), 1);
    EXPECT_EQ(effects("sound/sound24.wav"), 0);
}

TEST_F(MagazineTest, AReloadTakesTheAnimationsLengthAndTapsMeanwhileOnlyPrompt) {
    struct Case {
        const char* name;
        int shotsBefore;
    } cases[] = {{"empty magazine", 10}, {"bullets left", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniGameOne* game = play();
        ASSERT_NE(game, nullptr);
        for (int i = 0; i < c.shotsBefore; ++i) {
            harness.tap(kEmptySpot);
        }
        harness.frames(10);
        const std::string before = std::to_string(10 - c.shotsBefore) + "/10";
        ASSERT_EQ(text("text_bullet"), before);
        ke::Node* button = harness.find("sprite_reload");
        ke::Node* hand = harness.find("sprite_hand");
        ASSERT_NE(button, nullptr);
        ASSERT_NE(hand, nullptr);

        audio->clearCalls();
        harness.press(ke::testing::Harness::centreOf(button));
        EXPECT_EQ(effects("sound/sound03.wav"), 1);
        harness.frames(1);
        harness.release(ke::testing::Harness::centreOf(button));
        EXPECT_LT(button->getScaleX(), 1.0f);  // the press bounce
        harness.frames(5);
        EXPECT_NEAR(button->getScaleX(), 1.0f, 1e-5);

        // Two taps during the reload: a prompt each, no shot, no recoil.
        harness.tap(kEmptySpot);
        EXPECT_EQ(hand->getNumberOfRunningActions(), 0u);
        harness.tap(ke::testing::Harness::centreOf(button));
        EXPECT_EQ(effects("sound/sound08.wav"), 2);
        EXPECT_EQ(effects("sound/sound03.wav"), 1);
        EXPECT_EQ(text("text_bullet"), before);

        harness.frames(kReloadFrames - 1 - 6 - 2);
        EXPECT_EQ(text("text_bullet"), before);
        harness.frames(1);
        EXPECT_EQ(text("text_bullet"), "10/10");
        harness.tap(kEmptySpot);
        EXPECT_EQ(text("text_bullet"), "9/10");
    }
}

}  // namespace
