/*
 * Plays the launched game in real time: each turn of the loop feeds the waiting SDL events to the
 * input, steps the game, draws it and sleeps until the next frame is due. Input events reach the
 * recorder, when there is one, through the observer from recordInto, as script commands. After the
 * loop the recording is finished before the screenshot is tried, so a failed shot does not cost
 * the recording.
 */
#include "platform/desktop/window_run.h"

#include <cstdio>

#include "engine/core/director.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/script.h"
#include "platform/desktop/transcript.h"
#include "platform/sdl/sdl_renderer.h"

namespace desktop {
namespace {

// After a stall (a window dragged, a slow disk) the frames carry on from now instead of racing
// to catch up.
constexpr double kMaxLagMs = 250;

Command::Kind commandFor(sdl::WindowInput::Event event) {
    switch (event) {
        case sdl::WindowInput::Event::kPress:
            return Command::Kind::kPress;
        case sdl::WindowInput::Event::kMove:
            return Command::Kind::kMove;
        case sdl::WindowInput::Event::kRelease:
            return Command::Kind::kRelease;
        case sdl::WindowInput::Event::kCancel:
            return Command::Kind::kCancel;
        case sdl::WindowInput::Event::kBackground:
            return Command::Kind::kBackground;
        // Leaves for the return below the switch, so control cannot run off the end of the
        // function.
        case sdl::WindowInput::Event::kForeground:
            break;
    }
    return Command::Kind::kForeground;
}

}  // namespace

sdl::WindowInput::Observer recordInto(Recorder* recorder) {
    if (!recorder) {
        return {};
    }
    // The recorder is held by plain pointer, so it must outlive the input that keeps this
    // observer.
    return [recorder](sdl::WindowInput::Event event, const ke::Vec2& at) {
        Command command;
        command.kind = commandFor(event);
        command.from = at;
        recorder->add(command);
    };
}

int runWindow(Transcript& transcript, const WindowRun& run) {
    // Retained for the run: the window must outlive the renderer drawing into it.
    const ke::RefPtr<sdl::WindowView> view(dynamic_cast<sdl::WindowView*>(ke::Director::get().getView()));
    if (!view) {
        std::fprintf(stderr, "kestrine: the game has no window to play in\n");
        return 1;
    }
    ke::AppDriver driver;
    sdl::WindowInput input(driver, view->getWindow());
    input.setObserver(recordInto(run.recorder));
    sdl::SdlRenderer renderer(view->getRenderer());
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto nowMs = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / frequency; };
    const double startMs = nowMs();
    double nextMs = startMs;
    bool quit = false;
    while (!quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            // handle() stands first in the ||, so events queued behind a quit are still handled.
            quit = !input.handle(event) || quit;
        }
        if (quit || (run.seconds && nowMs() - startMs >= *run.seconds * 1000.0)) {
            break;
        }
        driver.stepFrame();
        if (run.recorder) {
            run.recorder->frame();
        }
        // In the background the game is still stepped and paced; just the drawing is skipped.
        if (!input.isBackground()) {
            ke::Director::get().render(renderer);
            SDL_RenderPresent(view->getRenderer());
        }
        // The due time is a running sum, so rounding does not build up: at 1/60 s the first frame
        // is due at 16.7 ms, and if the work took 5 ms the delay is cut to 11. A loop 100 ms
        // behind skips the wait until it catches up; one 300 ms behind starts again from now.
        nextMs += static_cast<double>(ke::Director::get().getAnimationInterval()) * 1000.0;
        const double now = nowMs();
        if (nextMs > now) {
            SDL_Delay(static_cast<Uint32>(nextMs - now));
        } else if (now - nextMs > kMaxLagMs) {
            nextMs = now;
        }
    }

    if (run.recorder) {
        run.recorder->finish();
    }
    if (!run.shotPath.empty()) {
        // Drawn once more and not presented, because SDL does not promise what the back buffer
        // holds after a present.
        ke::Director::get().render(renderer);
        std::string fault;
        if (!saveRendererPng(view->getRenderer(), run.shotPath, &fault)) {
            std::fprintf(stderr, "kestrine: cannot write %s: %s\n", run.shotPath.c_str(), fault.c_str());
            return 1;
        }
        transcript.add("shot", run.shotPath);
    }
    return 0;
}

}  // namespace desktop
