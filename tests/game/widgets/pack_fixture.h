#pragma once
// What the window and results-board tests start from: the game services fixture, a copy of the
// shipped resources (links to res/, so that a test may replace or remove one file of it), the
// menu's sprite sheet loaded as the menu would, and a running screen with a stand-in game on it
// that counts every touch reaching it and the taps on its own buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/ref.h"
#include "engine/core/scene.h"
#include "engine/ui/sprite_sheet.h"
#include "tests/support/game_test_support.h"
#include "tests/support/owner_layer.h"

// The screen under a window or a board: the stand-in game, which keeps the overlays that report
// to it (the tests take them away themselves).
class GameBelow : public OwnerLayer {
  public:
    GameBelow() { removeOnReport = false; }
    static GameBelow* create() { return ke::makeAutoreleased<GameBelow>(); }
};

class PackFixture : public GameServicesFixture {
  public:
    PackFixture() : pack_(folder()) {
        EXPECT_TRUE(ke::loadSpriteSheet("UIPlist.plist"));

        scene = ke::Scene::create();
        game = GameBelow::create();
        scene->addChild(game);
        harness.run(scene);
        harness.frames(1);
    }

    // Replaces one file of the pack by text, or takes it away (res/ itself is untouched).
    void writeResource(const std::string& name, const std::string& text) const { pack_.write(name, text); }
    void removeResource(const std::string& name) const { pack_.remove(name); }

    static constexpr double kFrame = 1.0 / 60;

    ke::Scene* scene = nullptr;
    GameBelow* game = nullptr;

  private:
    ResourcePack pack_;
};
