#include "platform/sdl/window.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#include <link.h>
#endif

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/director.h"

namespace sdl {
namespace {

// Keeps every library loaded now (the GL driver the renderer just brought in, above all) loaded
// until the process ends. Closing the window and quitting SDL would unload the driver, and the
// memory it still points to from its own globals would then look lost to a leak check at exit,
// which cannot even name the library any more. A library loaded again with RTLD_NOLOAD only takes
// the RTLD_NODELETE mark; nothing new is loaded. A browser page loads no libraries.
void keepLoadedLibrariesToTheEnd() {
#ifndef __EMSCRIPTEN__
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0] == '/') {
                // The handle is the library's own: it stays open with it, by design.
                ::dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
#endif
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

ke::Vec2 WindowInput::toDesign(float x, float y) const {
    // The same as frame pixels unless the desktop scales the window.
    const ke::Size& frame = ke::Director::get().getFrameSize();
    int width = static_cast<int>(frame.width), height = static_cast<int>(frame.height);
    if (window_) {
        SDL_GetWindowSize(window_, &width, &height);
    }
    const float sx = width > 0 ? frame.width / static_cast<float>(width) : 1.0f;
    const float sy = height > 0 ? frame.height / static_cast<float>(height) : 1.0f;
    return ke::Director::get().frameToDesign({x * sx, y * sy});
}

ke::Vec2 WindowInput::fingerToDesign(float x, float y) const {
    const ke::Size& frame = ke::Director::get().getFrameSize();
    return ke::Director::get().frameToDesign({x * frame.width, y * frame.height});
}

WindowInput::Pointer* WindowInput::find(bool mouse, SDL_FingerID finger) {
    for (Pointer& pointer : down_) {
        if (pointer.mouse == mouse && (mouse || pointer.finger == finger)) {
            return &pointer;
        }
    }
    return nullptr;
}

void WindowInput::press(bool mouse, SDL_FingerID finger, const ke::Vec2& at) {
    if (background_ || find(mouse, finger)) {
        return;
    }
    // Ids are reused as fingers lift, so a lone touch is always id 0, as on a phone.
    int id = 0;
    while (
        std::any_of(down_.begin(), down_.end(), [id](const Pointer& pointer) { return pointer.id == id; })) {
        ++id;
    }
    down_.push_back({mouse, finger, id, at});
    touch(Event::kPress, id, at);
}

void WindowInput::moveTo(Pointer& pointer, const ke::Vec2& to) {
    pointer.last = to;
    touch(Event::kMove, pointer.id, to);
}

void WindowInput::lift(Pointer& pointer, const ke::Vec2& at) {
    const int id = pointer.id;
    down_.erase(down_.begin() + (&pointer - down_.data()));
    touch(Event::kRelease, id, at);
}

void WindowInput::goBackground() {
    if (background_) {
        return;
    }
    // A finger cannot stay down on a screen that went away.
    for (const Pointer& pointer : down_) {
        touch(Event::kCancel, pointer.id, pointer.last);
    }
    down_.clear();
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

// The observer hears of the first finger's touches first, so a recording holds each before anything
// it leads to; a recording plays one finger.
void WindowInput::touch(Event event, int id, const ke::Vec2& at) {
    if (id == 0) {
        tell(event, at);
    }
    switch (event) {
        case Event::kPress:
            driver_.touchBegan(id, at);
            break;
        case Event::kMove:
            driver_.touchMoved(id, at);
            break;
        case Event::kRelease:
            driver_.touchEnded(id, at);
            break;
        default:
            driver_.touchCancelled(id, at);
            break;
    }
}

bool WindowInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return false;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    goBackground();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    goForeground();
                    break;
                default:
                    break;
            }
            return true;
        case SDL_MOUSEBUTTONDOWN:
            // A finger is already a touch of its own: the mouse SDL makes of it is not another.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                press(true, 0,
                      toDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            }
            return true;
        case SDL_MOUSEMOTION:
            if (Pointer* pointer = event.motion.which != SDL_TOUCH_MOUSEID ? find(true, 0) : nullptr) {
                moveTo(*pointer,
                       toDesign(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            }
            return true;
        case SDL_MOUSEBUTTONUP:
            if (Pointer* pointer =
                    event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID
                        ? find(true, 0)
                        : nullptr) {
                lift(*pointer,
                     toDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            }
            return true;
        case SDL_FINGERDOWN:
            press(false, event.tfinger.fingerId, fingerToDesign(event.tfinger.x, event.tfinger.y));
            return true;
        case SDL_FINGERMOTION:
            if (Pointer* pointer = find(false, event.tfinger.fingerId)) {
                moveTo(*pointer, fingerToDesign(event.tfinger.x, event.tfinger.y));
            }
            return true;
        case SDL_FINGERUP:
            if (Pointer* pointer = find(false, event.tfinger.fingerId)) {
                lift(*pointer, fingerToDesign(event.tfinger.x, event.tfinger.y));
            }
            return true;
        default:
            return true;
    }
}

}  // namespace sdl
