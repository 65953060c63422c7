#pragma once
// What the shell screen tests start from: the game services fixture (virtual clock, recording
// audio, a temporary settings file, every host request written down), the game's search paths,
// and helpers to launch the game, wait for a log line frame by frame and reach the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/shell/GameApplication.h"
#include "game/shell/MainScene.h"
#include "tests/support/game_test_support.h"

class ShellTest : public ::testing::Test, public GameServicesFixture {
  public:
    ShellTest() : savedRoot_(ke::Files::get().getRoot()), savedPaths_(ke::Files::get().getSearchPaths()) {
        ke::Files::get().addSearchPath("res");
        ke::Files::get().addSearchPath("res/ui");
    }

    ~ShellTest() override {
        pack_.reset();
        ke::Files::get().setRoot(savedRoot_);
        ke::Files::get().setSearchPaths(savedPaths_);
    }

    // Starts the game the way the engine's start-up does: the application object, then its launch.
    void launch(std::optional<ke::Size> frame = std::nullopt) {
        if (frame) {
            ke::Director::get().setView(ke::View::create(*frame));
        }
        application_ = std::make_unique<GameApplication>();
        ASSERT_TRUE(application_->onLaunched());
    }

    // Steps one frame at a time until the log holds exactly line; the frames stepped, or -1 when
    // it did not come within limit frames.
    int framesUntil(const std::string& line, int limit = 600) {
        for (int frame = 1; frame <= limit; ++frame) {
            harness.frames(1);
            if (count(line) > 0) {
                return frame;
            }
        }
        return -1;
    }

    // How many log lines read exactly line.
    int count(const std::string& line) const {
        const auto& lines = const_cast<ShellTest*>(this)->harness.log().lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    static std::string presenting(int id) { return "presenting .... [" + std::to_string(id) + "]"; }

    // The layer a screen's scene holds, when it is of type T; the first child of parent of type T.
    template <class T>
    static T* screen() {
        return gametest::screen<T>();
    }
    template <class T>
    static T* childOf(const ke::Node* parent) {
        return gametest::childOf<T>(parent);
    }

    // Shows the main menu and lets its "entering" animation finish.
    MainScene* enterMenu() {
        harness.run(MainScene::createScene());
        harness.seconds(0.6);
        return screen<MainScene>();
    }

    // Taps the menu button with tag and waits the 0.1 s the button takes to report.
    bool tapButton(int tag) {
        const bool found = harness.tapNode("#" + std::to_string(tag));
        harness.seconds(0.1);
        return found;
    }

    // A resource pack made of the shipped one, with some files replaced (a text) or taken away
    // (nullopt): the game looks in it exactly as in res/.
    void useResources(const std::map<std::string, std::optional<std::string>>& changes) {
        pack_.emplace(folder() + "/pack");
        pack_->change(changes);
    }

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
    std::optional<ResourcePack> pack_;
    std::unique_ptr<GameApplication> application_;
};
