#include "platform/sdl/window.h"

#include <dlfcn.h>
#include <link.h>

#include "engine/base/log.h"
#include "engine/core/director.h"

namespace sdl {
namespace {

// Keeps every library loaded now (the GL driver the renderer just brought in, above all) loaded
// until the process ends. Closing the window and quitting SDL would unload the driver, and the
// memory it still points to from its own globals would then look lost to a leak check at exit,
// which cannot even name the library any more. A library loaded again with RTLD_NOLOAD only takes
// the RTLD_NODELETE mark; nothing new is loaded.
void keepLoadedLibrariesToTheEnd() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] == '/') {
                // The handle is the library's own: it stays open with it, by design.
                ::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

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
    keepLoadedLibrariesToTheEnd();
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
        touch(Event::kCancel, lastTouch_);
        pressed_ = false;
    }
    background_ = true;
    tell(Event::kBackground);
    driver_.enterBackground();
}

void WindowInput::goForeground() {
    if (!background_) {
        return;
    }
    background_ = false;
    tell(Event::kForeground);
    driver_.enterForeground();
}

void WindowInput::tell(Event event, const ke::Vec2& at) {
    if (observer_) {
        observer_(event, at);
    }
}

// The observer hears of the touch first, so a recording holds it before anything it leads to.
void WindowInput::touch(Event event, const ke::Vec2& at) {
    tell(event, at);
    switch (event) {
        case Event::kPress:
            driver_.touchBegan(at);
            break;
        case Event::kMove:
            driver_.touchMoved(at);
            break;
        case Event::kRelease:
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
                touch(Event::kPress, lastTouch_);
            }
            return true;
        case SDL_MOUSEMOTION:
            if (pressed_) {
                lastTouch_ = toDesign(event.motion.x, event.motion.y);
                touch(Event::kMove, lastTouch_);
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
                pressed_ = false;
                lastTouch_ = toDesign(event.button.x, event.button.y);
                touch(Event::kRelease, lastTouch_);
            }
            return true;
        default:
            return true;
    }
}

}  // namespace sdl
