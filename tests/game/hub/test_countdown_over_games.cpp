// The countdown in each of the four mini games, on every screen shape: while it counts it lies over
// everything the game shows, so its number is the last thing drawn (above the sniper's crosshair
// and every panel) and a press on any of the game's buttons, panels or its own layer is taken by
// the countdown alone.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/renderer.h"
#include "game/defence/Defence.h"
#include "game/hostage_rescue/HostageRescue.h"
#include "game/shooting_training/ShootingTraining.h"
#include "game/sniper/Sniper.h"
#include "tests/support/mini_game_test.h"

namespace {

// The stored key that says the game's tutorial was skipped once.
template <class Game>
constexpr const char* tutorialKey() {
    if constexpr (std::is_same_v<Game, MiniGameOne>) {
        return "Tutorial_MG1";
    } else if constexpr (std::is_same_v<Game, MiniGameTwo>) {
        return "Tutorial_MG2";
    } else if constexpr (std::is_same_v<Game, MiniGameFour>) {
        return "Tutorial_MG4";
    } else {
        return "Tutorial_MG5";
    }
}

// What a frame draws, in order: the texts by what they say, everything else as "picture" or "rect".
class DrawingOrder : public ke::Renderer {
  public:
    void beginFrame(const ke::Size&) override {}
    void endFrame() override {}
    void drawPicture(const ke::PictureDraw& draw) override { drawn.push_back("picture " + draw.picture); }
    void drawRect(const ke::Rect&, const ke::AffineTransform&, const ke::Color4B&) override {
        drawn.emplace_back("rect");
    }
    void drawText(const ke::TextDraw& draw) override { drawn.push_back("text " + draw.text); }
    void pushClip(const ke::Rect&, const ke::AffineTransform&) override {}
    void popClip() override {}

    std::vector<std::string> drawn;
};

template <class Game>
class CountdownOverGameTest : public MiniGameTest<Game> {
  protected:
    CountdownOverGameTest() : MiniGameTest<Game>(tutorialKey<Game>()) {}

    // Opens the game with its tutorial skipped once: the countdown comes at once.
    Game* openCounting(const gametest::FrameShape& shape) {
        gametest::fitFrame(shape);
        TovikManager::getInstance()->setBoolForKey(tutorialKey<Game>(), true);
        Game* game = this->open();
        this->harness.frames(1);
        return game;
    }
};

struct GameNames {
    template <class Game>
    static std::string GetName(int) {
        return tutorialKey<Game>();
    }
};
using Games = ::testing::Types<MiniGameOne, MiniGameTwo, MiniGameFour, MiniGameFive>;
TYPED_TEST_SUITE(CountdownOverGameTest, Games, GameNames);

TYPED_TEST(CountdownOverGameTest, ItsNumberIsDrawnLastAndItTakesEveryPressOnTheGame) {
    ke::EventDispatcher& events = ke::Director::get().getEventDispatcher();
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        TypeParam* game = this->openCounting(shape);
        ASSERT_NE(game, nullptr);
        ke::Node* countdown = game->getChildByTag(TypeParam::kCountdownTag);
        ASSERT_NE(countdown, nullptr);

        DrawingOrder frame;
        ke::Director::get().render(frame);
        ASSERT_FALSE(frame.drawn.empty());
        EXPECT_EQ(frame.drawn.back(), "text 3");

        const std::vector<ke::Node*> touchable = events.getTouchableNodes();
        ASSERT_FALSE(touchable.empty());
        EXPECT_EQ(touchable.front(), countdown);
        for (ke::Node* node : touchable) {
            if (node == countdown) {
                continue;
            }
            SCOPED_TRACE(node->getName().empty() ? "tag " + std::to_string(node->getTag()) : node->getName());
            const ke::Vec2 at = ke::testing::Harness::centreOf(node);
            this->harness.press(at);
            const std::vector<ke::TouchListener*> claimants = events.getClaimants(0);
            ASSERT_EQ(claimants.size(), 1u);
            EXPECT_EQ(claimants.front()->getNode(), countdown);
            this->harness.release(at);
        }
        EXPECT_EQ(game->getChildByTag(TypeParam::kCountdownTag), countdown) << "still counting";
    }
}

}  // namespace
