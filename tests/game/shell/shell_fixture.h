#pragma once
// What the shell screen tests start from: the game services fixture (virtual clock, recording
// audio, a temporary settings file, every host request written down), the game's search paths,
// and helpers to launch the game, wait for a log line frame by frame and reach the screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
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
#include "tests/game/services/game_services_fixture.h"

class ShellTest : public ::testing::Test, public GameServicesFixture {
  public:
    ShellTest() : savedRoot_(ke::Files::get().getRoot()), savedPaths_(ke::Files::get().getSearchPaths()) {
        ke::Files::get().addSearchPath("res");
        ke::Files::get().addSearchPath("res/ui");
    }

    ~ShellTest() override {
        ke::Files::get().setRoot(savedRoot_);
        ke::Files::get().setSearchPaths(savedPaths_);
        if (!resources_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(resources_, ignored);
        }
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

    // The layer a screen's scene holds, when it is of type T.
    template <class T>
    static T* screen() {
        ke::Scene* scene = ke::Director::get().getRunningScene();
        if (!scene) {
            return nullptr;
        }
        for (ke::Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<T*>(child)) {
                return layer;
            }
        }
        return nullptr;
    }

    // The first child of parent of type T, or null.
    template <class T>
    static T* childOf(const ke::Node* parent) {
        if (!parent) {
            return nullptr;
        }
        for (ke::Node* child : parent->getChildren()) {
            if (auto* found = dynamic_cast<T*>(child)) {
                return found;
            }
        }
        return nullptr;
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
        namespace fs = std::filesystem;
        const fs::path shipped = fs::path(savedRoot_) / "res";
        resources_ = folder() + "/pack";
        for (const auto& entry : fs::recursive_directory_iterator(shipped)) {
            if (entry.is_regular_file()) {
                const fs::path copy = fs::path(resources_) / "res" / fs::relative(entry.path(), shipped);
                fs::create_directories(copy.parent_path());
                fs::create_symlink(entry.path(), copy);
            }
        }
        for (const auto& [name, text] : changes) {
            const fs::path file = fs::path(resources_) / "res" / name;
            fs::remove(file);
            if (text) {
                fs::create_directories(file.parent_path());
                std::ofstream(file) << *text;
            }
        }
        ke::Files::get().setRoot(resources_);
        ke::Files::get().setSearchPaths({"res", "res/ui"});
    }

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
    std::string resources_;
    std::unique_ptr<GameApplication> application_;
};
