// The shell screens on the paths a player feels: each must be built inside one 60 Hz frame
// (16.7 ms) so that a tap or a scene switch never stutters. The loading scene is built when the
// logo ends, the overlays when the player taps settings or equip.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/services/audio.h"
#include "engine/testing/harness.h"
#include "game/shell/LoadingLayer.h"
#include "game/shell/LoadingScene.h"
#include "game/shell/MainScene.h"
#include "game/shell/SettingLayer.h"

namespace {

// Measures the screens, not a growing list of recorded sound calls or log lines.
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

void BM_BuildTheLoadingScene(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    harness.run(ke::Scene::create());
    harness.frames(1);
    for (auto _ : state) {
        harness.run(LoadingScene::createScene());
        harness.frames(1);  // its entrance starts "loading"; the old scene goes at the frame's end
    }
}
BENCHMARK(BM_BuildTheLoadingScene)->Unit(benchmark::kMicrosecond);

// An overlay laid over a running menu and taken off again, one frame each.
template <class Overlay>
void layOverlay(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    harness.run(MainScene::createScene());
    harness.frames(1);
    ke::Node* menu = ke::Director::get().getRunningScene()->getChildren().front();
    for (auto _ : state) {
        Overlay* overlay = Overlay::create();
        menu->addChild(overlay);
        harness.frames(1);
        overlay->removeFromParent();
    }
}

void BM_OpenTheSettingsOverlay(benchmark::State& state) {
    layOverlay<SettingLayer>(state);
}
BENCHMARK(BM_OpenTheSettingsOverlay)->Unit(benchmark::kMicrosecond);

void BM_LayTheLoadingOverlay(benchmark::State& state) {
    layOverlay<LoadingLayer>(state);
}
BENCHMARK(BM_LayTheLoadingOverlay)->Unit(benchmark::kMicrosecond);

}  // namespace
