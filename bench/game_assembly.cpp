// What the player waits for on the workbench: opening it (the assemble file, the bench, the
// preview), each switch from the preview or a step to the next step, and one frame of the preview
// while thirty pieces burst apart.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/game_bench_support.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/ui/sprite_sheet.h"
#include "game/assembly/AssemblePreviewLayer.h"
#include "game/assembly/AssembleScene.h"
#include "game/widgets/AssembleDelegator.h"

namespace {

constexpr const char* kAssembleFile = "assemble/assemble.xml";
constexpr int kFramesPerSecond = 60;
constexpr int kShippedSteps = 3;

using bench::useShippedResources;

void freshEngine() {
    ke::Director& director = ke::Director::get();
    director.reset();
    ke::loadSpriteSheet("UIPlist.plist");
    director.runWithScene(ke::Scene::create());
    director.stepFrame();
}

// Equip: the workbench built from the assemble file and shown, which builds the preview.
void BM_WorkbenchOpen(benchmark::State& state) {
    useShippedResources();
    freshEngine();
    ke::Director& director = ke::Director::get();
    for (auto _ : state) {
        ke::Scene* scene = AssembleScene::createScene(kAssembleFile);
        director.replaceScene(scene);
        benchmark::DoNotOptimize(scene);
        ke::AutoreleasePool::get().drain();
    }
    director.reset();
}
BENCHMARK(BM_WorkbenchOpen)->Unit(benchmark::kMicrosecond);

// The preview alone, from its scene file.
void BM_PreviewBuild(benchmark::State& state) {
    useShippedResources();
    freshEngine();
    for (auto _ : state) {
        benchmark::DoNotOptimize(AssemblePreviewLayer::create("assemble/assemble_preview.csb", nullptr));
        ke::AutoreleasePool::get().drain();
    }
    ke::Director::get().reset();
}
BENCHMARK(BM_PreviewBuild)->Unit(benchmark::kMicrosecond);

// The preview's end and each step's end: the layer shown goes and the next step is built. Timed
// over the three switches of the shipped walk; the figure is one switch.
void BM_StepSwitch(benchmark::State& state) {
    useShippedResources();
    freshEngine();
    ke::Director& director = ke::Director::get();
    for (auto _ : state) {
        state.PauseTiming();
        director.replaceScene(AssembleScene::createScene(kAssembleFile));
        auto* workbench = static_cast<AssembleScene*>(director.getRunningScene()->getChildren().front());
        state.ResumeTiming();
        for (int k = 0; k < kShippedSteps; ++k) {
            workbench->nextStep();
        }
        state.PauseTiming();
        ke::AutoreleasePool::get().drain();
        state.ResumeTiming();
    }
    state.counters["per_switch"] = benchmark::Counter(
        kShippedSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    director.reset();
}
BENCHMARK(BM_StepSwitch)->Unit(benchmark::kMicrosecond);

// A preview of thirty pieces in a ring, written once to a temporary file.
std::string thirtyPieces() {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("kestrine-bench-preview-" + std::to_string(::getpid()) + ".csb");
    std::ofstream out(path);
    out << "<scene><node name=\"root\" width=\"1024\" height=\"768\">";
    for (int i = 0; i < 30; ++i) {
        out << "<sprite name=\"part_p" << i << "_dest\" file=\"assemble/piece_barrel.png\" x=\""
            << 112 + (i % 10) * 80 << "\" y=\"" << 300 + (i / 10) * 90 << "\"/>";
    }
    out << "</node></scene>";
    return path.string();
}

struct NoOwner : AssembleDelegator {
    void nextStep() override {}
};

// One frame of the burst with thirty pieces: from the first flight (2.65 s) to the last one's
// (3.55 s) every piece is jumping, waiting or flying. The figure is one frame.
void BM_PreviewBurstFrame(benchmark::State& state) {
    useShippedResources();
    const std::string file = thirtyPieces();
    ke::Director& director = ke::Director::get();
    NoOwner owner;
    constexpr int kBurstStart = 159;  // the frame after 2.65 s
    constexpr int kBurstEnd = 213;    // 3.55 s
    for (auto _ : state) {
        state.PauseTiming();
        director.reset();
        ke::Scene* scene = ke::Scene::create();
        scene->addChild(AssemblePreviewLayer::create(file.c_str(), &owner));
        director.runWithScene(scene);
        for (int frame = 0; frame < kBurstStart; ++frame) {
            director.stepFrame();
        }
        state.ResumeTiming();
        for (int frame = kBurstStart; frame < kBurstEnd; ++frame) {
            director.stepFrame();
        }
    }
    state.counters["per_frame"] = benchmark::Counter(
        kBurstEnd - kBurstStart, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    director.reset();
    std::filesystem::remove(file);
}
BENCHMARK(BM_PreviewBurstFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
