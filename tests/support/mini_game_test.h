#pragma once
// What the tests of a mini game start from: the game services fixture (virtual clock, recording
// audio, temporary settings, host requests written down), the game's search paths and the menu's
// sheet, a fixed engine start time so the game's generator repeats, a changeable copy of the pack,
// and the steps every play-through takes: open the game as the router does, sit through the
// countdown, read a label, count a sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/core/director.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/text.h"
#include "tests/support/game_test_support.h"

template <class Game>
class MiniGameTest : public ::testing::Test, public GameServicesFixture {
  protected:
    static constexpr double kStartTime = 1000;

    explicit MiniGameTest(const char* tutorialKey)
        : tutorialKey_(tutorialKey),
          savedRoot_(ke::Files::get().getRoot()),
          savedPaths_(ke::Files::get().getSearchPaths()) {
        ke::Files::get().addSearchPath("res");
        ke::Files::get().addSearchPath("res/ui");
        // The game is always reached through the menu, which loads the buttons' sheet.
        ke::loadSpriteSheet("UIPlist.plist");
        ke::Director::get().setStartTime(kStartTime);
    }

    ~MiniGameTest() override {
        pack_.reset();
        ke::Files::get().setRoot(savedRoot_);
        ke::Files::get().setSearchPaths(savedPaths_);
    }

    // Opens the game as the router does and gives it its entrance.
    Game* open() {
        harness.run(Game::createScene());
        harness.frames(1);
        return game();
    }

    // Opens the game with the tutorial already skipped once and sits through the countdown.
    Game* play() {
        TovikManager::getInstance()->setBoolForKey(tutorialKey_, true);
        if (!open()) {
            return nullptr;
        }
        return finishCountdown() ? game() : nullptr;
    }

    // Steps frames until the countdown has reported; false when it did not within 5 s.
    bool finishCountdown() { return gametest::sitThroughCountdown<Game>(harness) != nullptr; }

    static Game* game() { return gametest::screen<Game>(); }

    // Steps one frame at a time until done() holds; the frames stepped, or -1 after limit frames.
    int framesUntil(const std::function<bool()>& done, int limit) {
        return gametest::framesUntil(harness, done, limit);
    }

    // The text of a label of the scene file.
    std::string text(const std::string& name) const {
        auto* label = dynamic_cast<ke::Label*>(harness.find(name));
        return label ? label->getString() : "<no " + name + ">";
    }

    // The effects played since the audio calls were last cleared, in order.
    std::vector<std::string> playedEffects() const {
        std::vector<std::string> played;
        for (const std::string& call : audio->describeCalls()) {
            if (call.rfind("effect ", 0) == 0) {
                played.push_back(call.substr(7));
            }
        }
        return played;
    }

    int effects(const std::string& path) const {
        const std::vector<std::string> calls = audio->describeCalls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), "effect " + path));
    }

    // A resource pack made of the shipped one with some files replaced (a text) or taken away
    // (nullopt); the game looks in it exactly as in res/, and takes its frames from it as in a
    // fresh launch. A test may pack several times.
    void useResources(const std::map<std::string, std::optional<std::string>>& changes) {
        pack_.reset();
        pack_.emplace(folder() + "/pack");
        pack_->change(changes);
        ke::SpriteFrameCache::get().removeAllSpriteFrames();
        ke::loadSpriteSheet("UIPlist.plist");
    }

    static std::string shippedText(const std::string& name) { return ResourcePack::shippedText(name); }

  private:
    const char* tutorialKey_;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
    std::optional<ResourcePack> pack_;
};
