#pragma once
// What the sniper game's tests start from: the game services fixture (virtual clock, recording
// audio, temporary settings, host requests written down), the game's search paths and the menu's
// sheet, a fixed engine start time so the game's generator repeats, and helpers that play the way
// a player does: open the game, sit through the countdown, bring a point of the enemy under the
// crosshair and press the buttons.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "engine/ui/widgets.h"
#include "game/minigames/MiniGameFive.h"
#include "game/minigames/MiniGameFiveEnemy.h"
#include "tests/game/game_test_support.h"

class SniperTest : public ::testing::Test, public GameServicesFixture {
  protected:
    static constexpr double kStartTime = 1000;
    static constexpr const char* kTutorialKey = "Tutorial_MG5";
    static constexpr const char* kArrowFrame = "minigames/mg5_dir_arrow.png";
    static constexpr const char* kBannerFrame = "minigames/_head_shot.png";
    static constexpr int kShootFrames = 18;  // the scene file's "shoot" runs frames 0 to 18

    SniperTest() : savedRoot_(ke::Files::get().getRoot()), savedPaths_(ke::Files::get().getSearchPaths()) {
        ke::Files::get().addSearchPath("res");
        ke::Files::get().addSearchPath("res/ui");
        // The game is always reached through the menu, which loads the buttons' sheet.
        ke::loadSpriteSheet("UIPlist.plist");
        ke::Director::get().setStartTime(kStartTime);
    }

    ~SniperTest() override {
        pack_.reset();
        ke::Files::get().setRoot(savedRoot_);
        ke::Files::get().setSearchPaths(savedPaths_);
    }

    // Screens of every shape, fitted as the application fits them.
    struct ScreenShape {
        const char* name;
        ke::Size frame;
    };
    static constexpr ScreenShape kScreenShapes[] = {
        {"4:3", {1024, 768}}, {"16:9", {1920, 1080}}, {"portrait", {1080, 1920}}};

    static void fitScreen(const ScreenShape& shape) {
        ke::Director::get().setFrameSize(shape.frame);
        const bool portrait = shape.frame.width <= shape.frame.height;
        ke::Director::get().setDesignResolution(
            {1024, 768}, portrait ? ke::FitPolicy::kFixedWidth : ke::FitPolicy::kFixedHeight);
    }

    // Opens the game as the router does and gives it its entrance.
    MiniGameFive* open() {
        harness.run(MiniGameFive::createScene());
        harness.frames(1);
        return game();
    }

    // Opens the game with the tutorial already skipped once, sits through the countdown and lets
    // the first enemy take its first frame.
    MiniGameFive* play() {
        TovikManager::getInstance()->setBoolForKey(kTutorialKey, true);
        if (!open() || !finishCountdown()) {
            return nullptr;
        }
        harness.frames(2);
        return game();
    }

    MiniGameFive* playOn(const ScreenShape& shape) {
        fitScreen(shape);
        return play();
    }

    // Steps frames until the countdown has reported; false when it did not within 5 s.
    bool finishCountdown() {
        return framesUntil([] { return game() && !game()->getChildByTag(MiniGameFive::kCountdownTag); },
                           300) >= 0;
    }

    static MiniGameFive* game() { return gametest::screen<MiniGameFive>(); }

    // Steps one frame at a time until done() holds; the frames stepped, or -1 after limit frames.
    int framesUntil(const std::function<bool()>& done, int limit) {
        return gametest::framesUntil(harness, done, limit);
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

    int effects(const std::string& path) const {
        const std::vector<std::string> calls = audio->describeCalls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "effect " + path));
    }

    // A resource pack made of the shipped one with some files replaced (a text) or taken away
    // (nullopt); the game looks in it exactly as in res/.
    void useResources(const std::map<std::string, std::optional<std::string>>& changes) {
        pack_.reset();  // a test may pack several times
        pack_.emplace(folder() + "/pack");
        pack_->change(changes);
    }

    static std::string shippedText(const std::string& name) { return ResourcePack::shippedText(name); }

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
    std::optional<ResourcePack> pack_;
};
