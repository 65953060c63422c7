// Where a shot lands in the defence game: the head-shot rule at its edges, the older of two
// overlapping enemies, a falling enemy passed through; what each kill scores with the head-shot
// streak; the kill feed's seven lines and its drain; more enemies as more have fallen.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/defence/defence_fixture.h"

namespace {

using ::testing::ElementsAre;

class HitsTest : public DefenceTest {
  protected:
    // The game's own enemy, held still in the middle at a known size.
    MiniGameFourEnemy* stillEnemy(const ke::Vec2& at = {512, 354}, float scale = 1.0f) {
        if (enemies().empty()) {
            return nullptr;
        }
        MiniGameFourEnemy* enemy = enemies().front().get();
        enemy->unscheduleUpdate();
        enemy->setPosition(at);
        enemy->setScale(scale);
        return enemy;
    }

    // Waits for a walking enemy with its first picture on; null when none came within 3 s.
    MiniGameFourEnemy* nextEnemy() {
        MiniGameFourEnemy* found = nullptr;
        framesUntil(
            [&found] {
                for (const auto& enemy : enemies()) {
                    if (enemy->getState() == MiniGameFourEnemy::kWalking &&
                        enemy->getContentSize().width > 0) {
                        found = enemy.get();
                        return true;
                    }
                }
                return false;
            },
            180);
        return found;
    }

    // A head shot on the next enemy that comes.
    bool headShot() {
        MiniGameFourEnemy* enemy = nextEnemy();
        return enemy && shootAt(headOf(enemy)) && enemy->getState() == MiniGameFourEnemy::kDying;
    }
};

TEST_F(HitsTest, AHeadShotIsAboveTheTopQuarterLineAndInsideTheMiddleFifthAllStrict) {
    struct Case {
        const char* name;
        float dx;  // from the centre, in box widths
        float dy;  // from the centre, in box heights
        bool head;
    };
    const Case cases[] = {
        {"middle of the head", 0, 0.4f, true},
        {"on the quarter line", 0, 0.25f, false},
        {"just above the quarter line", 0, 0.251f, true},
        {"on the left edge of the middle fifth", -0.1f, 0.4f, false},
        {"just inside the left edge", -0.099f, 0.4f, true},
        {"on the right edge of the middle fifth", 0.1f, 0.4f, false},
        {"beside the head", 0.2f, 0.4f, false},
        {"the chest", 0, 0, false},
    };
    for (const Case& c : cases) {
        MiniGameFour* game = play();
        ASSERT_NE(game, nullptr);
        audio->clearCalls();
        MiniGameFourEnemy* enemy = stillEnemy();
        ASSERT_NE(enemy, nullptr);
        const ke::Size box = enemy->getBoundingBox().size;
        const ke::Vec2 aim = enemy->getPosition() + ke::Vec2(c.dx * box.width, c.dy * box.height);
        ASSERT_TRUE(shootAt(aim)) << c.name;
        EXPECT_EQ(game->getHeadShots(), c.head ? 1 : 0) << c.name;
        EXPECT_EQ(enemy->getHp(), c.head ? 0 : 280) << c.name;
        EXPECT_EQ(showing("minigames/_head_shot.png"), c.head ? 1 : 0) << c.name;
        // One of the four shots; a head shot adds its two sounds.
        std::vector<std::string> played = playedEffects();
        ASSERT_FALSE(played.empty()) << c.name;
        EXPECT_THAT(played.back(), ::testing::AnyOf("sound/sound04.wav", "sound/sound05.wav",
                                                    "sound/sound06.wav", "sound/sound07.wav"))
            << c.name;
        played.pop_back();
        const std::vector<std::string> headSounds = {"sound/sound24.wav", "sound/sound10.wav"};
        EXPECT_EQ(played, c.head ? headSounds : std::vector<std::string>()) << c.name;
    }
}

TEST_F(HitsTest, OverlappingEnemiesGiveTheShotToTheOlderAndAFallingOneLetsItThrough) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    MiniGameFourEnemy* older = stillEnemy();
    ASSERT_NE(older, nullptr);
    MiniGameFourEnemy* newer = addEnemy({530, 354}, 1.0f);
    newer->unscheduleUpdate();
    harness.frames(1);
    EXPECT_GT(older->getLocalZOrder(), newer->getLocalZOrder());  // the older one drawn in front

    const ke::Vec2 both = bodyOf(older) + ke::Vec2(10, 0);
    ASSERT_TRUE(shootAt(both));
    EXPECT_EQ(older->getHp(), 280);
    EXPECT_EQ(newer->getHp(), 300);

    ASSERT_EQ(older->decreaseHp(MiniGameFourEnemy::Head), MiniGameFourEnemy::kKilledByHead);
    ASSERT_TRUE(shootAt(both));
    EXPECT_EQ(newer->getHp(), 280);
    EXPECT_EQ(effects("sound/sound13.wav") + effects("sound/sound14.wav"), 0);

    // With nothing left to hit behind it, a shot at a falling enemy misses.
    ASSERT_EQ(newer->decreaseHp(MiniGameFourEnemy::Head), MiniGameFourEnemy::kKilledByHead);
    const int kills = game->getKills();
    ASSERT_TRUE(shootAt(both));
    EXPECT_EQ(effects("sound/sound13.wav") + effects("sound/sound14.wav"), 1);
    EXPECT_EQ(game->getKills(), kills);
}

TEST_F(HitsTest, HeadShotsScoreThirtyPlusTheStreakABodyHitStartsItAgainAMissDoesNot) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(headShot());
    EXPECT_EQ(game->getScore(), 30 + 10);
    ASSERT_TRUE(shootAt(kEmptySpot));  // a miss keeps the streak
    ASSERT_TRUE(headShot());
    EXPECT_EQ(game->getScore(), 40 + 30 + 20);
    EXPECT_EQ(game->getHeadShotStreak(), 2);

    // A body hit that does not kill ends the streak and scores nothing.
    MiniGameFourEnemy* enemy = nextEnemy();
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(shootAt(bodyOf(enemy)));
    EXPECT_EQ(game->getHeadShotStreak(), 0);
    EXPECT_EQ(game->getScore(), 90);
    ASSERT_TRUE(shootAt(headOf(enemy)));
    EXPECT_EQ(game->getScore(), 90 + 30 + 10);
    EXPECT_EQ(game->getKills(), 3);
    EXPECT_EQ(game->getHeadShots(), 3);
    EXPECT_THAT(feed(), ElementsAre("head +10", "head +20", "head +10"));
}

TEST_F(HitsTest, ABodyKillScoresTenWithNoHeadMarkAndNoBonus) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    MiniGameFourEnemy* enemy = stillEnemy();
    ASSERT_NE(enemy, nullptr);
    harness.press(bodyOf(enemy));
    ASSERT_GE(
        framesUntil([enemy] { return enemy->getState() == MiniGameFourEnemy::kDying; }, 16 * kFramesPerShot),
        0);
    harness.release(bodyOf(enemy));
    EXPECT_EQ(game->getBulletsLeft(), 15);
    EXPECT_EQ(game->getKills(), 1);
    EXPECT_EQ(game->getHeadShots(), 0);
    EXPECT_EQ(game->getScore(), 10);
    EXPECT_THAT(feed(), ElementsAre("body"));
}

TEST_F(HitsTest, TheFeedKeepsTheSevenNewestKillsAndLosesTheOldestEveryFiveSeconds) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    ke::ListView* list = game->getKillList();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(stillEnemy(), nullptr);
    // Kills by hand on enemies placed off the game's spawning rules, so the feed fills fast.
    for (int kill = 0; kill < 9; ++kill) {
        MiniGameFourEnemy* enemy = addEnemy({200, 300}, 1.0f);
        enemy->unscheduleUpdate();
        harness.frames(1);
        ASSERT_TRUE(shootAt(headOf(enemy))) << kill;
        if (game->getBulletsLeft() == 0) {
            ASSERT_TRUE(reload());
        }
    }
    ASSERT_EQ(game->getKills(), 9);
    ASSERT_EQ(list->getItemCount(), 7u);
    EXPECT_EQ(feed().front(), "head +30");  // the third kill's line is the oldest one kept
    EXPECT_EQ(feed().back(), "head +90");

    // The drain runs on the game's own five-second clock from the start of play.
    const int drained = framesUntil([list] { return list->getItemCount() == 6; }, 5 * 60);
    ASSERT_GE(drained, 0);
    holdBack(5 * 5 - 0.1);
    EXPECT_EQ(list->getItemCount(), 2u);
    holdBack(0.2);
    EXPECT_EQ(list->getItemCount(), 1u);
    holdBack(5);
    EXPECT_EQ(list->getItemCount(), 0u);
    holdBack(5);
    EXPECT_EQ(list->getItemCount(), 0u);
    EXPECT_FALSE(game->getIsGameOver());
}

TEST_F(HitsTest, EveryTwoFinishedFallsLetOneMoreEnemyOnTheScreen) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    std::vector<int> most;  // the most enemies on screen after each kill's fall
    for (int kill = 0; kill < 6; ++kill) {
        ASSERT_TRUE(headShot()) << kill;
        if (game->getBulletsLeft() < 5) {
            ASSERT_TRUE(reload());
        }
        // A fallen enemy counts until its fall has ended; then the gaps fill within half a second.
        holdBack(1.25 + 0.5 * (game->getMaxEnemies() + 1) + 0.1);
        most.push_back(static_cast<int>(enemies().size()));
        EXPECT_EQ(game->getEnemiesDown(), kill + 1);
    }
    EXPECT_EQ(most, (std::vector<int>{1, 2, 2, 3, 3, 4}));
    EXPECT_EQ(game->getMaxEnemies(), 4);
}

// The child of layer that holds node (node itself when it is one).
const ke::Node* holderOn(const ke::Node* layer, const ke::Node* node) {
    while (node && node->getParent() != layer) {
        node = node->getParent();
    }
    return node;
}

TEST_F(HitsTest, EachLaterEnemyIsDrawnBehindTheEarlierOnesAndBehindTheHandAndThePanels) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    const ke::Node* hand = harness.find("hand");
    const ke::Node* panel = harness.find("sprite_reload");
    ASSERT_NE(hand, nullptr);
    ASSERT_NE(panel, nullptr);
    const int frontOfEnemies =
        std::min(holderOn(game, hand)->getLocalZOrder(), holderOn(game, panel)->getLocalZOrder());
    std::vector<ke::RefPtr<MiniGameFourEnemy>> seen;  // kept, so that no newcomer takes a fallen one's place
    std::vector<int> zs;                              // in the order the enemies came
    const auto note = [&] {
        for (const auto& enemy : enemies()) {
            if (std::find(seen.begin(), seen.end(), enemy) == seen.end()) {
                seen.push_back(enemy);
                zs.push_back(enemy->getLocalZOrder());
            }
        }
    };
    note();
    for (int kill = 0; kill < 6; ++kill) {
        ASSERT_TRUE(headShot()) << kill;
        if (game->getBulletsLeft() < 5) {
            ASSERT_TRUE(reload());
        }
        holdBack(1.25 + 0.5 * (game->getMaxEnemies() + 1) + 0.1);
        note();
    }
    ASSERT_GE(zs.size(), 8u);
    for (size_t i = 0; i < zs.size(); ++i) {
        EXPECT_LT(zs[i], frontOfEnemies) << "enemy " << i + 1 << " over the hand or the panels";
        if (i > 0) {
            EXPECT_LT(zs[i], zs[i - 1]) << "enemy " << i + 1 << " over the one before it";
        }
    }
}

TEST_F(HitsTest, EnemiesComeFromTheWholeSpawnStrip) {
    MiniGameFour* game = play();
    ASSERT_NE(game, nullptr);
    const float middle = ke::Director::get().getVisibleSize().width / 2;
    float left = middle;
    float right = middle;
    for (int i = 0; i < 400; ++i) {
        enemies().clear();  // room for the next one; the ones before stay on the layer
        game->createEnemy();
        ASSERT_EQ(enemies().size(), 1u);
        const float x = enemies().front()->getPositionX();
        left = std::min(left, x);
        right = std::max(right, x);
    }
    // 160 points wide, from 79 points left of the middle to 80 right of it.
    EXPECT_FLOAT_EQ(left, middle - 79);
    EXPECT_FLOAT_EQ(right, middle + 80);
}

// The head-shot banner follows the visible screen: in the middle, 200 points up from the bottom.
TEST_F(HitsTest, TheHeadShotBannerStandsMidScreenOnEveryShape) {
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        const ke::Size visible = gametest::fitFrame(shape);
        MiniGameFour* game = play();
        ASSERT_NE(game, nullptr);
        MiniGameFourEnemy* enemy = stillEnemy({visible.width / 2, visible.height / 2 - 30});
        ASSERT_NE(enemy, nullptr);
        ASSERT_TRUE(shootAt(headOf(enemy)));
        const ke::SpriteFrame* frame =
            ke::SpriteFrameCache::get().getSpriteFrameByName("minigames/_head_shot.png");
        const ke::Sprite* banner = nullptr;
        for (ke::Node* child : game->getChildren()) {
            auto* sprite = dynamic_cast<ke::Sprite*>(child);
            banner = sprite && frame && sprite->getSpriteFrame() == frame ? sprite : banner;
        }
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(gametest::onScreen(banner), ke::Vec2(visible.width / 2, 200));
    }
}

}  // namespace
