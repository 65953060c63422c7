#pragma once
// What the window and results-board tests start from: the game services fixture, a copy of the
// shipped resources (links to res/, so that a test may replace or remove one file of it), the
// menu's sprite sheet loaded as the menu would, and a running screen with a stand-in game on it:
// a layer that counts every touch reaching it and a button of its own that counts its taps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/ref.h"
#include "engine/core/scene.h"
#include "engine/ui/sprite_sheet.h"
#include "game/widgets/TovikButton.h"
#include "game/widgets/TovikDelegator.h"
#include "tests/game/services/game_services_fixture.h"

// The screen under a window or a board.
class GameBelow : public ke::Layer, public TovikDelegator {
  public:
    static constexpr int kButtonTag = 7;

    static GameBelow* create() { return ke::makeAutoreleased<GameBelow>(); }
    bool init() override {
        if (!ke::Layer::init()) {
            return false;
        }
        setTouchEnabled(true, true);
        return true;
    }
    // A button of the game at a point of the screen.
    TovikButton* addButton(const ke::Vec2& at) {
        TovikButton* button = TovikButton::create("ui/btn_back.png", this);
        button->setTag(kButtonTag);
        button->setPosition(at);
        addChild(button);
        return button;
    }
    bool onTouchBegan(ke::Touch*) override {
        ++touches;
        return true;
    }
    void callback(int tag) override {
        if (tag == kButtonTag) {
            ++buttonTaps;
        }
    }

    int touches = 0;
    int buttonTaps = 0;
};

class PackFixture : public GameServicesFixture {
  public:
    PackFixture() {
        namespace fs = std::filesystem;
        savedRoot_ = ke::Files::get().getRoot();
        savedPaths_ = ke::Files::get().getSearchPaths();
        const fs::path shipped = fs::path(KE_SOURCE_DIR) / "res";
        const fs::path pack = fs::path(folder()) / "res";
        fs::create_directories(pack);
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
            fs::create_symlink(entry.path(), pack / entry.path().filename());
        }
        ke::Files::get().setRoot(folder());
        ke::Files::get().setSearchPaths({"res", "res/ui"});
        EXPECT_TRUE(ke::loadSpriteSheet("UIPlist.plist"));

        scene = ke::Scene::create();
        game = GameBelow::create();
        scene->addChild(game);
        harness.run(scene);
        harness.frames(1);
    }

    ~PackFixture() {
        ke::Files::get().setRoot(savedRoot_);
        ke::Files::get().setSearchPaths(savedPaths_);
    }

    // Replaces one top-level file of the pack by text, or takes it away (res/ itself is untouched).
    void writeResource(const std::string& name, const std::string& text) const {
        removeResource(name);
        std::ofstream(folder() + "/res/" + name) << text;
    }
    void removeResource(const std::string& name) const { std::filesystem::remove(folder() + "/res/" + name); }

    // The log since the last clear, without the bridge's notes that no Java VM runs the host.
    std::vector<std::string> logLines() {
        std::vector<std::string> lines;
        for (const std::string& line : harness.log().lines()) {
            if (line.rfind("java: ", 0) != 0) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    static constexpr double kFrame = 1.0 / 60;

    ke::Scene* scene = nullptr;
    GameBelow* game = nullptr;

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};
