#pragma once
// What every game test starts from: a fresh engine on the virtual clock, the recording audio
// backend, a settings store in a temporary folder, a services session with nothing in memory, and
// every host request written down the way the desktop host prints it ("host analytics MAIN SETTING "" 0").
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/audio.h"
#include "engine/services/java_bridge.h"
#include "engine/services/settings_store.h"
#include "engine/testing/harness.h"
#include "game/services/TovikManager.h"

class GameServicesFixture {
  public:
    GameServicesFixture() {
        char pattern[] = "/tmp/kestrine-game-XXXXXX";
        const char* made = mkdtemp(pattern);
        folder_ = made ? made : "/tmp";
        settingsPath_ = folder_ + "/settings.kvs";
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
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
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

    const std::string& folder() const { return folder_; }
    const std::string& settingsPath() const { return settingsPath_; }
    std::vector<std::string> audioCalls() const { return audio->describeCalls(); }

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
    std::string folder_;
    std::string settingsPath_;
};
