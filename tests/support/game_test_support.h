#pragma once
// What every game test shares: a fresh engine on the virtual clock, the recording audio backend, a
// settings store in a temporary folder, a services session with nothing in memory and every host
// request written down the way the desktop host prints it ("host analytics MAIN SETTING "" 0");
// a copy of the shipped resource pack a test may change; and the few ways a test looks at the
// running screen.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/services/audio.h"
#include "engine/services/java_bridge.h"
#include "engine/services/settings_store.h"
#include "engine/testing/harness.h"
#include "game/services/TovikManager.h"
#include "game/shell/GameApplication.h"
#include "tests/support/temp_folder.h"

class GameServicesFixture {
  public:
    GameServicesFixture() : settingsPath_(temp_ / "settings.kvs") {
        ke::SettingsStore::get().open(settingsPath_);
        ke::Audio::install(nullptr);
        audio = ke::RecordingAudio::installed();
        TovikManager::getInstance()->resetSession();
        ke::JavaBridge::get().setObserver([this](const ke::JavaCall& call) {
            host.push_back(describe(call));
            hostSignatures.emplace_back(call.signature);
        });
    }

    ~GameServicesFixture() {
        ke::JavaBridge::get().setObserver(nullptr);
        ke::SettingsStore::get().close();
        ke::Audio::install(nullptr);
    }

    GameServicesFixture(const GameServicesFixture&) = delete;
    GameServicesFixture& operator=(const GameServicesFixture&) = delete;

    // What a restart of the app keeps: the stored settings, read back from disk.
    void restartProcess() {
        ke::SettingsStore::get().close();
        TovikManager::getInstance()->resetSession();
        ke::Audio::install(nullptr);
        audio = ke::RecordingAudio::installed();
        ke::SettingsStore::get().open(settingsPath_);
    }

    std::string folder() const { return temp_.path().string(); }
    const std::string& settingsPath() const { return settingsPath_; }
    std::vector<std::string> audioCalls() const { return audio->describeCalls(); }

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

    // One host request as the desktop host prints it: category and action bare, label quoted.
    static std::string describe(const ke::JavaCall& call) {
        std::string line = "host " + std::string(call.method);
        for (size_t i = 0; i < call.args.size(); ++i) {
            const ke::JavaArg& arg = call.args[i];
            line += ' ';
            if (!arg.isText()) {
                line += std::to_string(arg.getNumber());
            } else if (call.method == "analytics" && i == 2) {
                line += '"' + std::string(arg.getText()) + '"';
            } else {
                line += std::string(arg.getText());
            }
        }
        return line;
    }

    ke::testing::Harness harness;
    ke::RecordingAudio* audio = nullptr;
    std::vector<std::string> host;            // every request, made or not (no Java VM in these tests)
    std::vector<std::string> hostSignatures;  // the JNI signature of each request in host

  private:
    ke::testing::TempFolder temp_{"kestrine-game"};
    std::string settingsPath_;
};

// A copy of the shipped resource pack under folder, one link per file, found through the game's own
// search paths ("res", "res/ui") while it lives: a test may replace or take away any file of it and
// res/ stays as it is. The engine's root and search paths come back when it goes.
class ResourcePack {
  public:
    explicit ResourcePack(const std::string& folder)
        : savedRoot_(ke::Files::get().getRoot()),
          savedPaths_(ke::Files::get().getSearchPaths()),
          root_(folder) {
        namespace fs = std::filesystem;
        const fs::path shipped = fs::path(KE_SOURCE_DIR) / "res";
        fs::remove_all(fs::path(root_) / "res");  // a pack made before in the same folder
        for (const auto& entry : fs::recursive_directory_iterator(shipped)) {
            if (entry.is_regular_file()) {
                const fs::path copy = fs::path(root_) / "res" / fs::relative(entry.path(), shipped);
                fs::create_directories(copy.parent_path());
                fs::create_symlink(entry.path(), copy);
            }
        }
        ke::Files::get().setRoot(root_);
        ke::Files::get().setSearchPaths({"res", "res/ui"});
    }

    ~ResourcePack() {
        ke::Files::get().setRoot(savedRoot_);
        ke::Files::get().setSearchPaths(savedPaths_);
    }

    ResourcePack(const ResourcePack&) = delete;
    ResourcePack& operator=(const ResourcePack&) = delete;

    // The pack's file for a name under res/ ("minigames/minigames.xml").
    std::string path(const std::string& name) const { return root_ + "/res/" + name; }

    // Replaces a file of the pack by text (a new one may go in a new folder).
    void write(const std::string& name, const std::string& text) const {
        remove(name);
        std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
        std::ofstream(path(name)) << text;
    }
    // Takes away a file or a whole folder of the pack.
    void remove(const std::string& name) const { std::filesystem::remove_all(path(name)); }

    // Each file replaced by its text, or taken away for nullopt.
    void change(const std::map<std::string, std::optional<std::string>>& changes) const {
        for (const auto& [name, text] : changes) {
            if (text) {
                write(name, *text);
            } else {
                remove(name);
            }
        }
    }

    // The text of a shipped file of res/.
    static std::string shippedText(const std::string& name) {
        std::ifstream in(std::string(KE_SOURCE_DIR) + "/res/" + name);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
    std::string root_;
};

namespace gametest {

// Frames a screen that lays itself out by the visible size is tried on: the design's own shape,
// where the scene files' numbers already hold, the wide and tall phones sold today (16:9, 19.5:9,
// 20:9 and the 2532x1170 one), and the same phones held upright.
struct FrameShape {
    const char* name;
    ke::Size frame;
};
inline constexpr FrameShape kFrameShapes[] = {
    {"4:3", {1024, 768}},
    {"16:9", {1920, 1080}},
    {"19.5:9", {2340, 1080}},
    {"20:9", {2400, 1080}},
    {"2532x1170", {2532, 1170}},
    {"portrait 3:4", {768, 1024}},
    {"portrait 9:16", {1080, 1920}},
    {"portrait 9:19.5", {1080, 2340}},
    {"portrait 9:20", {1080, 2400}},
};

// Fits the design to the frame as the game's application does at launch; the visible size it gives.
inline ke::Size fitFrame(const FrameShape& shape) {
    ke::Director& director = ke::Director::get();
    director.setFrameSize(shape.frame);
    director.setDesignResolution({1024, 768}, GameApplication::fitPolicyFor(shape.frame));
    return director.getVisibleSize();
}

// Where a node's anchor lies on the screen.
inline ke::Vec2 onScreen(const ke::Node* node) {
    const ke::Node* parent = node->getParent();
    return parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
}

// The first child of parent of type T, or null.
template <class T>
T* childOf(const ke::Node* parent) {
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

// The layer of type T the running scene holds, or null.
template <class T>
T* screen() {
    return childOf<T>(ke::Director::get().getRunningScene());
}

// Steps one frame at a time until done() holds; the frames stepped, or -1 after limit frames.
inline int framesUntil(ke::testing::Harness& harness, const std::function<bool()>& done, int limit) {
    for (int frame = 0; frame <= limit; ++frame) {
        if (done()) {
            return frame;
        }
        harness.frames(1);
    }
    return -1;
}

// Steps frames until the running mini game of type Game has sat through its countdown (the
// countdown layer is gone); the game, or null when that took more than 5 s.
template <class Game>
Game* sitThroughCountdown(ke::testing::Harness& harness) {
    const auto played = [] {
        const Game* game = screen<Game>();
        return game && !game->getChildByTag(Game::kCountdownTag);
    };
    return framesUntil(harness, played, 300) >= 0 ? screen<Game>() : nullptr;
}

}  // namespace gametest
