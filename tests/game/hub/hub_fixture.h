#pragma once
// What the chooser, countdown and tutorial tests start from: the game services fixture, plus a
// copy of the shipped resources that each test may change (the catalogue most of all), found
// through the game's own search paths; and, for the overlays, a stand-in game on the stage.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/ui/widgets.h"
#include "tests/support/game_test_support.h"
#include "tests/support/owner_layer.h"

class HubTest : public ::testing::Test, public GameServicesFixture {
  protected:
    static constexpr const char* kCatalogue = "minigames/minigames.xml";

    void SetUp() override { pack_.emplace(folder()); }
    void TearDown() override { pack_.reset(); }

    std::string packPath(const std::string& name) const { return pack_->path(name); }

    // Replaces a shipped file of the pack by text (the shipped file is left alone).
    void writeResource(const std::string& name, const std::string& text) const { pack_->write(name, text); }
    void removeResource(const std::string& name) const { pack_->remove(name); }

    // A catalogue from its entries' XML.
    static std::string catalogue(const std::string& elements) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<array>\n" + elements +
               "</array>\n</plist>\n";
    }
    static std::string entry(const std::string& image, const std::string& type, const std::string& check,
                             const std::string& url = "") {
        return "<dict><key>image</key><string>" + image + "</string><key>type</key>" + type +
               "<key>check</key>" + check +
               "<key>prompt</key><string>p</string><key>promote_url</key><string>" + url +
               "</string><key>tips</key><string>t</string></dict>\n";
    }
    static std::string integer(int value) { return "<integer>" + std::to_string(value) + "</integer>"; }

    // Requests from the host since the last clear, without the banner traffic.
    std::vector<std::string> pageRequests() const {
        std::vector<std::string> requests;
        for (const std::string& line : host) {
            if (line != "host showBannerAd" && line != "host hideBannerAd") {
                requests.push_back(line);
            }
        }
        return requests;
    }

  private:
    std::optional<ResourcePack> pack_;
};

// A hub test with the stand-in game already on the stage and past its first frame, as a game is
// when it lays its countdown or tutorial; the game has a button of its own beneath them.
class OwnerOnStageTest : public HubTest {
  protected:
    static constexpr const char* kButtonFrame = "test/owner_button.png";

    void SetUp() override {
        HubTest::SetUp();
        ke::SpriteFrameCache::get().addSpriteFrame(ke::SpriteFrame::create("owner.png", {0, 0, 200, 100}),
                                                   kButtonFrame);
        ke::Scene* scene = ke::Scene::create();
        owner = OwnerLayer::create();
        owner->addButton({200, 200}, kButtonFrame);
        scene->addChild(owner);
        harness.run(scene);
        harness.frames(1);
    }

    OwnerLayer* owner = nullptr;
};
