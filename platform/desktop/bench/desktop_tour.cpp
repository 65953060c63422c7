// The whole built-in tour headless, without and with its screenshots: how many times faster than
// real time the game runs on the virtual clock (counter "x_real_time"; the budgets are 200 and
// 1,000).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/director.h"
#include "engine/testing/harness.h"
#include "platform/desktop/big_blocks.h"
#include "platform/desktop/player.h"
#include "platform/desktop/program.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/script.h"
#include "platform/desktop/session.h"
#include "platform/desktop/transcript.h"

namespace {

struct Leg {
    desktop::Script script;
    std::vector<std::pair<std::string, ke::Value>> sets;
};

std::vector<Leg> readLegs(benchmark::State& state) {
    std::vector<Leg> legs;
    for (desktop::TourLeg& leg : desktop::tourLegs()) {
        desktop::ParsedScript parsed = desktop::parseScript(leg.script, leg.source);
        if (!parsed.script) {
            state.SkipWithError(
                (leg.source + ":" + std::to_string(parsed.error.line) + ": " + parsed.error.message).c_str());
            return {};
        }
        legs.push_back({std::move(*parsed.script), std::move(leg.sets)});
    }
    return legs;
}

// Plays every leg of the tour once; with shotsDir, every screenshot is drawn and written there
// (and waited for). The virtual seconds played, or a negative number when a leg failed.
double playTour(benchmark::State& state, const std::vector<Leg>& legs, const std::string& shotsDir) {
    double virtualSeconds = 0;
    for (const Leg& leg : legs) {
        desktop::Transcript transcript(nullptr);
        desktop::SessionConfig config;
        config.startTime = 1;
        config.sets = leg.sets;
        ke::testing::Harness harness;  // the virtual clock the script plays on, made before the session
        desktop::Session session(config, transcript);
        if (!session.launch()) {
            state.SkipWithError("the game did not start");
            return -1;
        }
        std::unique_ptr<desktop::ScreenCamera> camera;
        if (!shotsDir.empty()) {
            std::string fault;
            camera = desktop::ScreenCamera::create(ke::Director::get().getFrameSize(), &fault);
            if (!camera) {
                state.SkipWithError(fault.c_str());
                return -1;
            }
        }
        desktop::ScriptPlayer player(harness, transcript, camera.get(), shotsDir);
        const desktop::PlayOutcome outcome = player.play(leg.script);
        if (outcome.status != 0) {
            state.SkipWithError(outcome.message.c_str());
            return -1;
        }
        if (camera && !camera->finishShots().empty()) {
            state.SkipWithError("a screenshot could not be written");
            return -1;
        }
        virtualSeconds += session.elapsed();
    }
    return virtualSeconds;
}

void BM_HeadlessTourWithoutShots(benchmark::State& state) {
    const std::vector<Leg> legs = readLegs(state);
    double virtualSeconds = 0;
    for (auto _ : state) {
        if ((virtualSeconds = playTour(state, legs, {})) < 0) {
            return;
        }
    }
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["x_real_time"] = benchmark::Counter(
        virtualSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessTourWithoutShots)->Unit(benchmark::kMillisecond);

// The tour as `kestrine --headless --autoplay` plays it, every screenshot drawn and written as
// PNG (lossless) to a scratch folder. Timed on the wall clock: the pictures are packed on a
// thread of their own while the game plays on, and the tour is done once the last is written.
void BM_HeadlessTourWithShots(benchmark::State& state) {
    static const bool started = [] {
        desktop::useBigBlocksForSdl();  // SDL's memory as the program has it
        SDL_Init(0);
        TTF_Init();
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        return true;
    }();
    (void)started;
    const std::vector<Leg> legs = readLegs(state);
    std::error_code error;
    const std::filesystem::path shots = std::filesystem::temp_directory_path(error) / "kestrine-bench-shots";
    double virtualSeconds = 0;
    for (auto _ : state) {
        if ((virtualSeconds = playTour(state, legs, shots.string())) < 0) {
            break;
        }
    }
    std::filesystem::remove_all(shots, error);
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["x_real_time"] = benchmark::Counter(
        virtualSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessTourWithShots)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
