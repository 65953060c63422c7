// The shell screens on the paths a player feels: each must be built inside one 60 Hz frame
// (16.7 ms) so that a tap or a scene switch never stutters. The loading scene is built when the
// logo ends, the overlays when the player taps settings or equip.
#include <benchmark/benchmark.h>

#include "bench/game_bench_support.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/shell/LoadingLayer.h"
#include "game/shell/LoadingScene.h"
#include "game/shell/MainScene.h"
#include "game/shell/SettingLayer.h"

namespace {

using bench::Quiet;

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
