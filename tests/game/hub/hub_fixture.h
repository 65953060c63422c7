#pragma once
// What the chooser, countdown and tutorial tests start from: the game services fixture, plus a
// copy of the shipped resources (links to res/, except the catalogue, which each test may write,
// change or leave out) found through the game's own search paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/ui/widgets.h"
#include "tests/game/services/game_services_fixture.h"

class HubTest : public ::testing::Test, public GameServicesFixture {
  protected:
    static constexpr const char* kCatalogue = "minigames/minigames.xml";

    void SetUp() override {
        namespace fs = std::filesystem;
        savedRoot_ = ke::Files::get().getRoot();
        savedPaths_ = ke::Files::get().getSearchPaths();
        const fs::path shipped = fs::path(KE_SOURCE_DIR) / "res";
        const fs::path pack = fs::path(folder()) / "res";
        fs::create_directories(pack / "minigames");
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped)) {
            if (entry.path().filename() != "minigames") {
                fs::create_symlink(entry.path(), pack / entry.path().filename());
            }
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "minigames")) {
            fs::create_symlink(entry.path(), pack / "minigames" / entry.path().filename());
        }
        ke::Files::get().setRoot(folder());
        ke::Files::get().setSearchPaths({"res", "res/ui"});
    }

    void TearDown() override {
        ke::Files::get().setRoot(savedRoot_);
        ke::Files::get().setSearchPaths(savedPaths_);
    }

    std::string packPath(const std::string& name) const { return folder() + "/res/" + name; }

    // Replaces a shipped file of the pack by text (the shipped file is left alone).
    void writeResource(const std::string& name, const std::string& text) const {
        removeResource(name);
        std::ofstream(packPath(name)) << text;
    }
    void removeResource(const std::string& name) const { std::filesystem::remove(packPath(name)); }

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

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};
