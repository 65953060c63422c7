#include "platform/sdl/window.h"

#include <cstdio>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/transcript.h"
#include "platform/sdl/sdl_renderer.h"

namespace desktop {
namespace {

// After a stall (a window dragged, a slow disk) the frames carry on from now instead of racing
// to catch up.
constexpr double kMaxLagMs = 250;

}  // namespace

WindowView* WindowView::create(const std::string& title, const ke::Size& size) {
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         static_cast<int>(size.width), static_cast<int>(size.height), SDL_WINDOW_SHOWN);
    if (!window) {
        ke::log("desktop: cannot open the window (%s)", SDL_GetError());
        return nullptr;
    }
    // SDL picks the best renderer the machine has (the GPU's, else its software one), or the one
    // SDL_RENDER_DRIVER names.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) {
        ke::log("desktop: cannot draw in the window (%s)", SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    auto* view = new WindowView();
    view->window_ = window;
    view->renderer_ = renderer;
    view->title_ = title;
    view->frameSize_ = size;
    view->autorelease();
    return view;
}

WindowView::~WindowView() {
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

WindowInput::WindowInput(ke::AppDriver& driver, SDL_Window* window) : driver_(driver), window_(window) {}

ke::Vec2 WindowInput::toDesign(int x, int y) const {
    // The same as frame pixels unless the desktop scales the window.
    const ke::Size& frame = ke::Director::get().getFrameSize();
    int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    if (window_) {
        SDL_GetWindowSize(window_, &width, &height);
    }
    const float sx = width > 0 ? frame.width / static_cast<float>(width) : 1.0f;
    const float sy = height > 0 ? frame.height / static_cast<float>(height) : 1.0f;
    return ke::Director::get().frameToDesign({static_cast<float>(x) * sx, static_cast<float>(y) * sy});
}

void WindowInput::goBackground() {
    if (background_) {
        return;
    }
    if (pressed_) {
        // A finger cannot stay down on a screen that went away.
        touch(Command::Kind::kCancel, lastTouch_);
        pressed_ = false;
    }
    background_ = true;
    record(Command::Kind::kBackground);
    driver_.enterBackground();
}

void WindowInput::goForeground() {
    if (!background_) {
        return;
    }
    background_ = false;
    record(Command::Kind::kForeground);
    driver_.enterForeground();
}

void WindowInput::record(Command::Kind kind, const ke::Vec2& at) {
    if (recorder_) {
        Command command;
        command.kind = kind;
        command.from = at;
        recorder_->add(command);
    }
}

// The touch goes to the game and, written down, into the recording.
void WindowInput::touch(Command::Kind kind, const ke::Vec2& at) {
    record(kind, at);
    switch (kind) {
        case Command::Kind::kPress:
            driver_.touchBegan(at);
            break;
        case Command::Kind::kMove:
            driver_.touchMoved(at);
            break;
        case Command::Kind::kRelease:
            driver_.touchEnded(at);
            break;
        default:
            driver_.touchCancelled(at);
            break;
    }
}

bool WindowInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                return false;
            }
            if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                goBackground();
            } else if (event.window.event == SDL_WINDOWEVENT_RESTORED) {
                goForeground();
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !pressed_ && !background_) {
                pressed_ = true;
                lastTouch_ = toDesign(event.button.x, event.button.y);
                touch(Command::Kind::kPress, lastTouch_);
            }
            return true;
        case SDL_MOUSEMOTION:
            if (pressed_) {
                lastTouch_ = toDesign(event.motion.x, event.motion.y);
                touch(Command::Kind::kMove, lastTouch_);
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
                pressed_ = false;
                lastTouch_ = toDesign(event.button.x, event.button.y);
                touch(Command::Kind::kRelease, lastTouch_);
            }
            return true;
        default:
            return true;
    }
}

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
