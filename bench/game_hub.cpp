// What the player waits for on every visit to the chooser and before every play: reading the
// catalogue, building the chooser and filling its list on the entrance, and a countdown's frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/services/audio.h"
#include "game/minigames/MiniGameConfig.h"
#include "game/minigames/MiniGameCountingLayer.h"
#include "game/minigames/MiniGameScene.h"

namespace {

// The shipped pack, found from this file's place in the repository.
void useShippedResources() {
    const std::filesystem::path repo = std::filesystem::path(__FILE__).parent_path().parent_path();
    ke::Files::get().setRoot(repo.string());
    ke::Files::get().setSearchPaths({"res", "res/ui"});
    ke::setLogSink([](std::string_view) {});  // no Java VM here: the host's notes would flood the output
    ke::Audio::install(nullptr);
}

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
