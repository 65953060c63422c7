#pragma once
// What the sniper game's tests start from: the mini games' fixture (services, search paths, a fixed
// start time, a changeable pack, open / play / finishCountdown), and helpers that play the way a
// player does: bring a point of the enemy under the crosshair and press the buttons, on screens of
// every shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/ui/widgets.h"
#include "game/sniper/Sniper.h"
#include "game/sniper/SniperEnemy.h"
#include "tests/support/mini_game_test.h"

class SniperTest : public MiniGameTest<MiniGameFive> {
  protected:
    static constexpr const char* kTutorialKey = "Tutorial_MG5";
    static constexpr const char* kArrowFrame = "minigames/mg5_dir_arrow.png";
    static constexpr const char* kBannerFrame = "minigames/_head_shot.png";
    static constexpr int kShootFrames = 18;  // the scene file's "shoot" runs frames 0 to 18

    SniperTest() : MiniGameTest<MiniGameFive>(kTutorialKey) {}

    // Screens of every shape the game tests use, fitted as the application fits them.
    using ScreenShape = gametest::FrameShape;
    static constexpr const auto& kScreenShapes = gametest::kFrameShapes;

    static void fitScreen(const ScreenShape& shape) { gametest::fitFrame(shape); }

    // Plays as the mini games' fixture does, then lets the first enemy take its first frame.
    MiniGameFive* play() {
        if (!MiniGameTest<MiniGameFive>::play()) {
            return nullptr;
        }
        harness.frames(2);
        return game();
    }

    MiniGameFive* playOn(const ScreenShape& shape) {
        fitScreen(shape);
        return play();
    }

    // A point of the current enemy, as fractions of its box from its lower-left corner (it may lie
    // outside the box), in world space.
    static ke::Vec2 enemyPoint(float fx, float fy) {
        const MiniGameFiveEnemy* enemy = game()->getCurrentEnemy();
        const ke::Rect box = enemy->getBoundingBox();
        const ke::Vec2 local(box.getMinX() + fx * box.size.width, box.getMinY() + fy * box.size.height);
        return enemy->getParent()->convertToWorldSpace(local);
    }

    // Moves the panorama (as a drag would, without its clamp) so that world point lies under the
    // crosshair.
    static void bringUnderCrosshair(const ke::Vec2& world) {
        ke::ImageView* panorama = game()->getPanorama();
        const ke::Vec2 centre = game()->convertToWorldSpace(game()->getScreenCentre());
        panorama->setPosition(panorama->getPosition() + (centre - world));
    }

    // Aims at a point of the enemy and fires; the shot's animation is left to run.
    void shootAt(float fx, float fy) {
        bringUnderCrosshair(enemyPoint(fx, fy));
        game()->shootBtnCall(nullptr);
    }

    // Fires, then waits for the hand's animation to end, so that the next shot goes off.
    void shootAndReload(float fx, float fy) {
        shootAt(fx, fy);
        harness.frames(kShootFrames + 1);
    }

    // Posts an enemy's event as many times.
    static void post(const char* event, int times = 1) {
        for (int i = 0; i < times; ++i) {
            ke::Director::get().getEventDispatcher().post(event);
        }
    }

    // Sprites directly on the game layer that show the frame.
    static std::vector<ke::Sprite*> spritesShowing(const char* frameName) {
        const ke::SpriteFrame* frame = ke::SpriteFrameCache::get().getSpriteFrameByName(frameName);
        std::vector<ke::Sprite*> found;
        for (ke::Node* child : game()->getChildren()) {
            auto* sprite = dynamic_cast<ke::Sprite*>(child);
            if (sprite && frame && sprite->getSpriteFrame() == frame) {
                found.push_back(sprite);
            }
        }
        return found;
    }
};
