// The whole built-in tour headless without screenshots: how many times faster than real time
// the game runs on the virtual clock (counter "x_real_time"; the budget is 200).
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/player.h"
#include "platform/desktop/program.h"
#include "platform/desktop/script.h"
#include "platform/desktop/session.h"
#include "platform/desktop/transcript.h"

namespace {

void BM_HeadlessTourWithoutShots(benchmark::State& state) {
    struct Leg {
        desktop::Script script;
        std::vector<std::pair<std::string, ke::Value>> sets;
    };
    std::vector<Leg> legs;
    for (desktop::TourLeg& leg : desktop::tourLegs()) {
        desktop::ParsedScript parsed = desktop::parseScript(leg.script, leg.source);
        if (!parsed.script) {
            state.SkipWithError(
                (leg.source + ":" + std::to_string(parsed.error.line) + ": " + parsed.error.message).c_str());
            return;
        }
        legs.push_back({std::move(*parsed.script), std::move(leg.sets)});
    }
    double virtualSeconds = 0;
    for (auto _ : state) {
        virtualSeconds = 0;
        for (const Leg& leg : legs) {
            desktop::Transcript transcript(nullptr);
            desktop::SessionConfig config;
            config.startTime = 1;
            config.sets = leg.sets;
            desktop::Session session(config, transcript);
            if (!session.launch()) {
                state.SkipWithError("the game did not start");
                return;
            }
            desktop::ScriptPlayer player(session.harness(), transcript, nullptr, {});
            const desktop::PlayOutcome outcome = player.play(leg.script);
            if (outcome.status != 0) {
                state.SkipWithError(outcome.message.c_str());
                return;
            }
            virtualSeconds += session.elapsed();
        }
    }
    state.counters["virtual_s"] = virtualSeconds;
    state.counters["x_real_time"] = benchmark::Counter(
        virtualSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessTourWithoutShots)->Unit(benchmark::kMillisecond);

}  // namespace
