#pragma once
// What the shooting training tests start from: the game services fixture (virtual clock, recording
// audio, temporary settings, host requests written down), the game's search paths and the menu's
// sheet, a fixed engine start time so the game's generator repeats, and helpers that play the way
// a player does: open the game, sit through the countdown, aim at a shown target and tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/text.h"
#include "game/shell/GameApplication.h"
#include "game/shooting_training/ShootingTraining.h"
#include "tests/support/mini_game_test.h"

class ShootingTrainingTest : public MiniGameTest<MiniGameTwo> {
  protected:
    static constexpr int kFramesPerSecond = 60;
    static constexpr const char* kTutorialKey = "Tutorial_MG2";
    static constexpr const char* kBreakFrame = "minigames/mg2_target_break.png";
    static constexpr const char* kPromptFrame = "minigames/_reload_bullet.png";

    ShootingTrainingTest() : MiniGameTest(kTutorialKey) {}

    // Screens of every shape the game tests use, fitted as the application fits them.
    using ScreenShape = gametest::FrameShape;
    static constexpr const auto& kScreenShapes = gametest::kFrameShapes;

    MiniGameTwo* playOn(const ScreenShape& shape) {
        gametest::fitFrame(shape);
        return play();
    }

    // Steps frames until the clock shows seconds left.
    bool playUntil(int secondsLeft) {
        return framesUntil([secondsLeft] { return game()->getTimeLeft() == secondsLeft; },
                           62 * kFramesPerSecond) >= 0;
    }

    // Runs the clock out; the board, or null.
    ke::Node* runOut() {
        if (framesUntil([] { return game()->getChildByTag(MiniGameTwo::kBoardTag) != nullptr; },
                        62 * kFramesPerSecond) < 0) {
            return nullptr;
        }
        return game()->getChildByTag(MiniGameTwo::kBoardTag);
    }

    // The numbers of the shown targets, oldest first.
    static std::vector<int> shown() {
        std::vector<int> numbers;
        for (const ke::RefPtr<ke::Sprite>& target : game()->getShownTargets()) {
            numbers.push_back(target->getTag());
        }
        return numbers;
    }

    // Target number 1 to 6 of the range.
    static ke::Sprite* target(int number) {
        return game()->getAllTargets().at(static_cast<size_t>(number - 1)).get();
    }

    // A point of the drawn target: (0, 0) its centre, (1, 1) its top-right corner.
    static ke::Vec2 pointOn(const ke::Sprite* sprite, float fx, float fy) {
        const ke::Rect drawn = MiniGameTwo::hitRectOf(sprite);
        const ke::Vec2 centre = ke::testing::Harness::centreOf(sprite);
        return centre + ke::Vec2(fx * drawn.size.width / 2, fy * drawn.size.height / 2);
    }

    // A shot at the point: the touch begins and ends there, no frame in between.
    void shoot(const ke::Vec2& at) {
        harness.press(at);
        harness.release(at);
    }

    // Shoots the oldest shown target at its centre; false when none is shown.
    bool hitOldest() {
        if (game()->getShownTargets().empty()) {
            return false;
        }
        if (game()->getBullets() == 0) {
            harness.tapNode("sprite_reload");
        }
        shoot(ke::testing::Harness::centreOf(game()->getShownTargets().front().get()));
        return true;
    }

    // A point of the screen that no target, panel or hand ever covers.
    static ke::Vec2 emptySpot() {
        const ke::Size visible = ke::Director::get().getVisibleSize();
        return {visible.width * 0.04f, visible.height * 0.12f};
    }

    // Sprites of the frame anywhere under node, visible or not.
    static std::vector<ke::Sprite*> spritesShowing(const ke::Node* node, const char* frameName) {
        const ke::SpriteFrame* frame = ke::SpriteFrameCache::get().getSpriteFrameByName(frameName);
        std::vector<ke::Sprite*> found;
        for (ke::Node* child : node->getChildren()) {
            auto* sprite = dynamic_cast<ke::Sprite*>(child);
            if (sprite && frame && sprite->getSpriteFrame() == frame) {
                found.push_back(sprite);
            }
            const std::vector<ke::Sprite*> below = spritesShowing(child, frameName);
            found.insert(found.end(), below.begin(), below.end());
        }
        return found;
    }

    // The floating numbers of the hits, oldest first.
    static std::vector<ke::Label*> floatingPoints() {
        std::vector<ke::Label*> labels;
        for (ke::Node* child : game()->getChildren()) {
            if (auto* label = dynamic_cast<ke::Label*>(child)) {
                labels.push_back(label);
            }
        }
        return labels;
    }
};
