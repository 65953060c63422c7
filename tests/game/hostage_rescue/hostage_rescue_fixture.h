#pragma once
// What the hostage rescue tests start from: the game services fixture (virtual clock, recording
// audio, temporary settings, host requests written down), the game's search paths and the menu's
// sheet, a fixed engine start time so the game's generator repeats, and helpers that play the way
// a player does: open the game, sit through the countdown, aim at a target and tap.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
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
#include "game/hostage_rescue/HostageRescue.h"
#include "tests/support/mini_game_test.h"

class HostageRescueTest : public MiniGameTest<MiniGameOne> {
  protected:
    static constexpr const char* kTutorialKey = "Tutorial_MG1";
    static constexpr const char* kEnemyFrame = "minigames/mg1_enemy.png";
    static constexpr const char* kHostageFrame = "minigames/mg1_hostage.png";
    static constexpr const char* kLostLifeFrame = "minigames/mg1_flag_life.png";
    static constexpr const char* kPromptFrame = "minigames/_reload_bullet.png";
    static constexpr int kReloadFrames = 48;  // the scene file's "reload" runs frames 0 to 48
    // Left of the area targets appear in and clear of every panel: a tap here always misses.
    static constexpr ke::Vec2 kEmptySpot{60, 420};

    HostageRescueTest() : MiniGameTest(kTutorialKey) {}

    // Screens the game lays itself out on: every shape the game tests use, and a landscape one
    // narrower than the design's.
    using ScreenShape = gametest::FrameShape;
    static std::vector<ScreenShape> screenShapes() {
        std::vector<ScreenShape> shapes(std::begin(gametest::kFrameShapes), std::end(gametest::kFrameShapes));
        shapes.push_back({"5:4", {1280, 1024}});
        return shapes;
    }

    // Plays the game on a screen of that shape, fitted as the application fits it.
    MiniGameOne* playOn(const ScreenShape& shape) {
        gametest::fitFrame(shape);
        return play();
    }

    // Where a player would tap to hit a target of kind tag: its centre, or else another point of it
    // that no newer target covers. Null when no such target can be hit.
    static std::optional<ke::Vec2> aimAt(int tag) {
        MiniGameOne* layer = game();
        if (!layer) {
            return std::nullopt;
        }
        for (const ke::RefPtr<ke::Sprite>& target : layer->getTargets()) {
            if (target->getTag() != tag) {
                continue;
            }
            const ke::Vec2 centre = ke::testing::Harness::centreOf(target.get());
            const ke::Size size = target->getBoundingBox().size;
            for (const float fx : {0.0f, -0.35f, 0.35f}) {
                for (const float fy : {0.0f, -0.35f, 0.35f}) {
                    ke::Touch touch;
                    touch.location = centre + ke::Vec2(fx * size.width, fy * size.height);
                    if (layer->getTouchedTarget(&touch) == target.get()) {
                        return touch.location;
                    }
                }
            }
        }
        return std::nullopt;
    }

    // Waits (up to limit frames) for a target of kind tag to aim at and taps it; false when none came.
    bool shoot(int tag, int limit = 240) {
        if (framesUntil([tag] { return aimAt(tag).has_value(); }, limit) < 0) {
            return false;
        }
        harness.tap(*aimAt(tag));
        return true;
    }

    // Taps the reload button and waits for the reload to end.
    bool reload() {
        if (!harness.tapNode("sprite_reload")) {
            return false;
        }
        harness.frames(kReloadFrames);
        return true;
    }

    // Shoots an enemy, reloading first when the magazine is empty.
    bool kill() {
        if (game()->getBullets() == 0 && !reload()) {
            return false;
        }
        return shoot(MiniGameOne::kEnemyTag);
    }

    // Shoots a hostage as soon as one can be aimed at, killing enemies meanwhile (kills bring new
    // targets, and with them new hostages); false when none came within tries kills.
    bool shootHostage(int tries = 30) {
        for (int i = 0; i < tries; ++i) {
            if (game()->getBullets() == 0 && !reload()) {
                return false;
            }
            if (const std::optional<ke::Vec2> at = aimAt(MiniGameOne::kHostageTag)) {
                harness.tap(*at);
                return true;
            }
            if (!kill()) {
                return false;
            }
        }
        return false;
    }

    // Visible sprites directly on the game layer that show the frame.
    static int showing(const char* frameName) {
        const ke::SpriteFrame* frame = ke::SpriteFrameCache::get().getSpriteFrameByName(frameName);
        int count = 0;
        for (ke::Node* child : game()->getChildren()) {
            auto* sprite = dynamic_cast<ke::Sprite*>(child);
            if (sprite && frame && sprite->getSpriteFrame() == frame && sprite->isVisible()) {
                ++count;
            }
        }
        return count;
    }

    // Sprites directly on the game layer that show the frame, visible or not.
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

    // The floating numbers of the kills, oldest first.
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
