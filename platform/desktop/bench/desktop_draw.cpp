// One frame of each screen of the built-in tour drawn by SDL's software renderer into a memory
// frame of 1024 by 768 (BM_DrawScreen/<shot>) and of a phone held sideways, 2340 by 1080
// (BM_DrawScreenOnAPhone/<shot>); the budget is 4 ms for the busiest. The tour is played up to
// the screen's shot, then the same frame is drawn again and again, its pictures decoded.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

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

constexpr ke::Size kFrame{1024, 768};
constexpr ke::Size kPhoneFrame{2340, 1080};

void drawScreen(benchmark::State& state, ke::Size frame, desktop::Script upToShot) {
    static const bool started = [] {
        desktop::useBigBlocksForSdl();  // SDL's memory as the program has it
        SDL_Init(0);
        TTF_Init();
        IMG_Init(IMG_INIT_PNG);
        return true;
    }();
    (void)started;
    desktop::Transcript transcript(nullptr);
    desktop::SessionConfig config;
    config.startTime = 1;
    config.frameSize = frame;
    ke::testing::Harness harness;  // the virtual clock the script plays on, made before the session
    desktop::Session session(config, transcript);
    if (!session.launch()) {
        state.SkipWithError("the game did not start");
        return;
    }
    desktop::ScriptPlayer player(harness, transcript, nullptr, {});
    if (const desktop::PlayOutcome outcome = player.play(upToShot); outcome.status != 0) {
        state.SkipWithError(outcome.message.c_str());
        return;
    }
    std::string fault;
    const std::unique_ptr<desktop::ScreenCamera> camera =
        desktop::ScreenCamera::create(ke::Director::get().getFrameSize(), &fault);
    if (!camera) {
        state.SkipWithError(fault.c_str());
        return;
    }
    camera->draw();  // pictures and text decoded once, before the timing
    for (auto _ : state) {
        camera->draw();
    }
}

// A benchmark for every shot of the tour, so each screen that lands is timed with it.
const bool registered = [] {
    const desktop::ParsedScript tour = desktop::parseScript(desktop::kTourScript, "tour.ks");
    if (!tour.script) {
        return false;
    }
    desktop::Script upTo;
    upTo.source = "tour.ks";
    for (const desktop::Command& command : tour.script->commands) {
        if (command.kind == desktop::Command::Kind::kShot) {
            benchmark::RegisterBenchmark(("BM_DrawScreen/" + command.text).c_str(), drawScreen, kFrame, upTo)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_DrawScreenOnAPhone/" + command.text).c_str(), drawScreen,
                                         kPhoneFrame, upTo)
                ->Unit(benchmark::kMillisecond);
        }
        upTo.commands.push_back(command);
    }
    return true;
}();

}  // namespace
