// The desktop program's window loop, apart from the window and its input, which every SDL front
// end shares.
#include <cstdio>

#include "engine/core/director.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/sdl_renderer.h"
#include "platform/desktop/transcript.h"
#include "platform/desktop/window.h"

namespace desktop {
namespace {

// After a stall (a window dragged, a slow disk) the frames carry on from now instead of racing
// to catch up.
constexpr double kMaxLagMs = 250;

}  // namespace

int runWindow(Transcript& transcript, const WindowRun& run) {
    // Retained for the run: the window must outlive the renderer drawing into it.
    const ke::RefPtr<WindowView> view(dynamic_cast<WindowView*>(ke::Director::get().getView()));
    if (!view) {
        std::fprintf(stderr, "kestrine: the game has no window to play in\n");
        return 1;
    }
    ke::AppDriver driver;
    WindowInput input(driver, view->getWindow());
    input.setRecorder(run.recorder);
    SdlRenderer renderer(view->getRenderer());
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    const auto nowMs = [&] { return static_cast<double>(SDL_GetPerformanceCounter()) * 1000.0 / frequency; };
    const double startMs = nowMs();
    double nextMs = startMs;
    bool quit = false;
    while (!quit) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            quit = !input.handle(event) || quit;
        }
        if (quit || (run.seconds && nowMs() - startMs >= *run.seconds * 1000.0)) {
            break;
        }
        driver.stepFrame();
        if (run.recorder) {
            run.recorder->frame();
        }
        if (!input.isBackground()) {
            ke::Director::get().render(renderer);
            SDL_RenderPresent(view->getRenderer());
        }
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
