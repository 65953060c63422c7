// The whole built-in tour headless without screenshots: how many times faster than real time
// the game runs on the virtual clock (counter "x_real_time"; the budget is 200).
#include <benchmark/benchmark.h>

#include "platform/desktop/player.h"
#include "platform/desktop/program.h"
#include "platform/desktop/script.h"
#include "platform/desktop/session.h"
#include "platform/desktop/transcript.h"

namespace {

void BM_HeadlessTourWithoutShots(benchmark::State& state) {
    const desktop::ParsedScript tour = desktop::parseScript(desktop::kTourScript, "tour.ks");
    if (!tour.script) {
        state.SkipWithError(
            ("tour.ks:" + std::to_string(tour.error.line) + ": " + tour.error.message).c_str());
        return;
    }
    double virtualSeconds = 0;
    for (auto _ : state) {
        desktop::Transcript transcript(nullptr);
        desktop::SessionConfig config;
        config.startTime = 1;
        desktop::Session session(config, transcript);
        if (!session.launch()) {
            state.SkipWithError("the game did not start");
            return;
        }
        desktop::ScriptPlayer player(session.harness(), transcript, nullptr, {});
        const desktop::PlayOutcome outcome = player.play(*tour.script);
        if (outcome.status != 0) {
            state.SkipWithError(outcome.message.c_str());
            return;
        }
        virtualSeconds = session.elapsed();
    }
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["x_real_time"] = benchmark::Counter(
        virtualSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessTourWithoutShots)->Unit(benchmark::kMillisecond);

}  // namespace
