// What the player waits for on every visit to the chooser and before every play: reading the
// catalogue, building the chooser and filling its list on the entrance, and a countdown's frame.
#include <benchmark/benchmark.h>

#include "bench/game_bench_support.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "game/hub/MiniGameConfig.h"
#include "game/hub/MiniGameCountingLayer.h"
#include "game/hub/MiniGameScene.h"

namespace {

using bench::useShippedResources;

void BM_CatalogueLoad(benchmark::State& state) {
    useShippedResources();
    for (auto _ : state) {
        benchmark::DoNotOptimize(MiniGameConfig::initConfig("minigames/minigames.xml"));
    }
}
BENCHMARK(BM_CatalogueLoad);

// The router's replacement of the running scene by a fresh chooser, up to its filled list.
void BM_ChooserVisit(benchmark::State& state) {
    useShippedResources();
    ke::Director& director = ke::Director::get();
    director.reset();
    director.runWithScene(ke::Scene::create());
    director.stepFrame();
    for (auto _ : state) {
        ke::Scene* chooser = MiniGameScene::createScene();
        director.replaceScene(chooser);
        director.stepFrame();
    }
    director.reset();
}
BENCHMARK(BM_ChooserVisit)->Unit(benchmark::kMicrosecond);

// One frame of a running countdown over an empty game.
void BM_CountdownFrame(benchmark::State& state) {
    useShippedResources();
    ke::Director& director = ke::Director::get();
    director.reset();
    ke::Scene* scene = ke::Scene::create();
    director.runWithScene(scene);
    director.stepFrame();
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 180 == 0) {
            scene->removeAllChildren();
            scene->addChild(MiniGameCountingLayer::create(nullptr));
        }
        director.stepFrame();
    }
    director.reset();
}
BENCHMARK(BM_CountdownFrame);

}  // namespace
