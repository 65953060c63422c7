#pragma once
// What the defence game's tests start from: the game services fixture (virtual clock, recording
// audio, temporary settings), the game's search paths and the menu's sheet, a fixed engine start
// time so the game's generator repeats, and helpers that play the way a player does: open the
// game, sit through the countdown, hold a finger on a point, lift it, reload.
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
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/defence/Defence.h"
#include "game/defence/DefenceEnemy.h"
#include "tests/support/mini_game_test.h"

class DefenceTest : public MiniGameTest<MiniGameFour> {
  protected:
    static constexpr const char* kTutorialKey = "Tutorial_MG4";
    static constexpr int kReloadFrames = 60;  // the scene file's "reload" runs frames 0 to 60
    static constexpr int kFramesPerShot = 6;  // 0.1 s at 60 frames a second
    // Top left of the screen, clear of every enemy and panel: a shot here always misses.
    static constexpr ke::Vec2 kEmptySpot{60, 600};

    DefenceTest() : MiniGameTest(kTutorialKey) {}

    // Screens of every shape the game tests use, fitted as the application fits them.
    using ScreenShape = gametest::FrameShape;
    static constexpr const auto& kScreenShapes = gametest::kFrameShapes;

    MiniGameFour* playOn(const ScreenShape& shape) {
        gametest::fitFrame(shape);
        return play();
    }

    static std::vector<ke::RefPtr<MiniGameFourEnemy>>& enemies() { return MiniGameFour::_target; }

    // An enemy placed by hand, as the game places one, at a point and a scale: drawn behind the
    // older ones and last in the list.
    static MiniGameFourEnemy* addEnemy(const ke::Vec2& at, float scale) {
        MiniGameFourEnemy* enemy = MiniGameFourEnemy::create(at);
        enemy->setScale(scale);
        game()->addChild(enemy, -static_cast<int>(enemies().size()) - 100);
        enemies().emplace_back(enemy);
        return enemy;
    }

    // Lets seconds pass with every enemy held where it stands, growing no closer, so that a long
    // test is not ended by their attacks.
    void holdBack(double seconds) {
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int frame = 0; frame < frames; ++frame) {
            for (const auto& enemy : enemies()) {
                enemy->unscheduleUpdate();
            }
            harness.frames(1);
        }
    }

    // One shot at a point: the finger goes down, stays until the gun has fired once, and lifts.
    bool shootAt(const ke::Vec2& at) {
        const int before = game()->getBulletsLeft();
        harness.press(at);
        const bool fired =
            framesUntil([before] { return game()->getBulletsLeft() != before; }, kFramesPerShot) >= 0;
        harness.release(at);
        return fired;
    }

    // Taps the reload button and waits for the reload to end.
    bool reload() {
        if (!harness.tapNode("sprite_reload")) {
            return false;
        }
        harness.frames(kReloadFrames);
        return true;
    }

    // A point of an enemy: fx, fy from -0.5 to 0.5 across its box from the centre.
    static ke::Vec2 pointOf(const MiniGameFourEnemy* enemy, float fx, float fy) {
        const ke::Size box = enemy->getBoundingBox().size;
        return enemy->getPosition() + ke::Vec2(fx * box.width, fy * box.height);
    }
    // Middle of the head, and the chest.
    static ke::Vec2 headOf(const MiniGameFourEnemy* enemy) { return pointOf(enemy, 0, 0.4f); }
    static ke::Vec2 bodyOf(const MiniGameFourEnemy* enemy) { return pointOf(enemy, 0, 0); }

    // Sprites directly on the game layer that show the frame.
    static int showing(const char* frameName) {
        const ke::SpriteFrame* frame = ke::SpriteFrameCache::get().getSpriteFrameByName(frameName);
        int count = 0;
        for (ke::Node* child : game()->getChildren()) {
            auto* sprite = dynamic_cast<ke::Sprite*>(child);
            if (sprite && frame && sprite->getSpriteFrame() == frame) {
                ++count;
            }
        }
        return count;
    }

    // The kill feed's lines, oldest first, as "head" / "body" and the bonus shown.
    static std::vector<std::string> feed() {
        std::vector<std::string> lines;
        for (ke::Node* item : game()->getKillList()->getItems()) {
            const ke::Node* head = item->getChildByName("head");
            const auto* bonus = item->getChildByName<ke::Label>("buffText");
            std::string line = head && head->isVisible() ? "head" : "body";
            if (bonus && bonus->isVisible()) {
                line += " +" + bonus->getString();
            }
            lines.push_back(line);
        }
        return lines;
    }
};
