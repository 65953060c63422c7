#pragma once
// What the game benchmarks start from: no sound, no log lines, and the shipped pack on the game's
// own search paths. A benchmark holds one Quiet for its whole run, or calls useShippedResources.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/services/audio.h"

namespace bench {

// Measures the game, not a sound card or a growing list of recorded calls.
class SilentAudio : public ke::AudioBackend {
  public:
    void preloadMusic(const std::string&) override {}
    void preloadEffect(const std::string&) override {}
    void playMusic(const std::string&) override { playing_ = true; }
    void stopMusic() override { playing_ = false; }
    bool isMusicPlaying() const override { return playing_; }
    unsigned playEffect(const std::string&, float, float, float) override { return 1; }

  private:
    bool playing_ = false;
};

struct Quiet {
    Quiet() {
        ke::setLogSink([](std::string_view) {});
        ke::Audio::install(std::make_unique<SilentAudio>());
        ke::Files::get().addSearchPath("res");
        ke::Files::get().addSearchPath("res/ui");
    }
    ~Quiet() {
        ke::Audio::install(nullptr);
        ke::setLogSink({});
    }
};

// The shipped pack of the checkout the benchmarks were built from, with no log lines and no audio
// backend at all.
inline void useShippedResources() {
    ke::Files::get().setRoot(KE_SOURCE_DIR);
    ke::Files::get().setSearchPaths({"res", "res/ui"});
    ke::setLogSink([](std::string_view) {});  // no Java VM here: the host's notes would flood the output
    ke::Audio::install(nullptr);
}

}  // namespace bench
