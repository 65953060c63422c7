#pragma once
// What the window and results-board tests start from: the game services fixture, a copy of the
// shipped resources (links to res/, so that a test may replace or remove one file of it), the
// menu's sprite sheet loaded as the menu would, and a running screen with a stand-in game on it:
// a layer that counts every touch reaching it and a button of its own that counts its taps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/ref.h"
#include "engine/core/scene.h"
#include "engine/ui/sprite_sheet.h"
#include "game/widgets/TovikButton.h"
#include "game/widgets/TovikDelegator.h"
#include "tests/game/game_test_support.h"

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
