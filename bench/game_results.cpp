// What the player waits for at game over: building and filling the results board, its whole reveal
// up to the rate window, and a pop-up window with its spring-in.
#include <benchmark/benchmark.h>

#include "bench/game_bench_support.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/ui/sprite_sheet.h"
#include "game/results/ScoreBoardLayer.h"
#include "game/services/TovikManager.h"
#include "game/widgets/ConfirmNode.h"

namespace {

constexpr int kFramesPerSecond = 60;

using bench::useShippedResources;

ke::Scene* runEmptyGame() {
    ke::Director& director = ke::Director::get();
    director.reset();
    ke::loadSpriteSheet("UIPlist.plist");
    ke::Scene* scene = ke::Scene::create();
    director.runWithScene(scene);
    director.stepFrame();
    return scene;
}

ScoreBoardLayer* filledBoard() {
    ScoreBoardLayer* board = ScoreBoardLayer::create(nullptr);
    board->addElement("ui/txt_killed.png", 23);
    board->addElement("ui/txt_chain.png", 7);
    board->addElement("ui/txt_score.png", 3150);
    board->setBoardInfo("grp.rescuethered", 3150);
    return board;
}

// Game over: the board made from its scene file and filled with three rows.
void BM_BoardBuild(benchmark::State& state) {
    useShippedResources();
    runEmptyGame();
    for (auto _ : state) {
        benchmark::DoNotOptimize(filledBoard());
        ke::AutoreleasePool::get().drain();
    }
    ke::Director::get().reset();
}
BENCHMARK(BM_BoardBuild)->Unit(benchmark::kMicrosecond);

// The board laid over the game and every frame of its reveal, up to the rate window (counter 0).
void BM_BoardReveal(benchmark::State& state) {
    useShippedResources();
    ke::Scene* scene = runEmptyGame();
    ke::Director& director = ke::Director::get();
    for (auto _ : state) {
        TovikManager::getInstance()->setIntegerForKey("KEY_GAME_COUNTER", 0);
        ScoreBoardLayer* board = filledBoard();
        scene->addChild(board);
        for (int frame = 0; frame < 3.4 * kFramesPerSecond; ++frame) {
            director.stepFrame();
        }
        scene->removeChild(board);
    }
    state.counters["frames"] =
        benchmark::Counter(3.4 * kFramesPerSecond * state.iterations(), benchmark::Counter::kIsRate);
    director.reset();
}
BENCHMARK(BM_BoardReveal)->Unit(benchmark::kMillisecond);

// A window opened over the running screen, through its spring-in.
void BM_WindowOpen(benchmark::State& state) {
    useShippedResources();
    ke::Scene* scene = runEmptyGame();
    ke::Director& director = ke::Director::get();
    for (auto _ : state) {
        ConfirmNode* window = ConfirmNode::createConfirmNode("node_window_rate.csb", nullptr);
        window->setPosition(512, 384);
        scene->addChild(window);
        for (int frame = 0; frame < 0.4 * kFramesPerSecond; ++frame) {
            director.stepFrame();
        }
        scene->removeChild(window);
    }
    director.reset();
}
BENCHMARK(BM_WindowOpen)->Unit(benchmark::kMicrosecond);

}  // namespace
