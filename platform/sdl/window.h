#pragma once
// The game in a real SDL window, as every SDL host has it: the window with its renderer, and what
// the window's events mean to the game (the mouse is the single touch, closing the window quits,
// minimising it sends the game to the background until it is restored). How frames are paced is
// the host's own.
#include <SDL.h>

#include <functional>
#include <string>
#include <utility>

#include "engine/base/geometry.h"
#include "engine/core/app_driver.h"
#include "engine/core/application.h"

namespace sdl {

// The view the game gets when it asks for a window: an SDL window with its renderer.
class WindowView : public ke::View {
  public:
    // Autoreleased; null (and one log line) when SDL cannot open the window.
    static WindowView* create(const std::string& title, const ke::Size& size);
    ~WindowView() override;

    SDL_Window* getWindow() const { return window_; }
    SDL_Renderer* getRenderer() const { return renderer_; }

  private:
    WindowView() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// What the window's events mean to the game: the left mouse button is the single touch (down,
// moved while held, up), minimising sends the app to the background (a held touch is cancelled)
// and restoring brings it back, closing quits.
class WindowInput {
  public:
    // What the input did to the game, in the order it did it (the touch in design points).
    enum class Event { kPress, kMove, kRelease, kCancel, kBackground, kForeground };
    // Told of each one before the game gets it, so that a recording of the play replays it.
    using Observer = std::function<void(Event event, const ke::Vec2& at)>;

    // window gives the size the mouse is measured in; null: the frame's own size.
    WindowInput(ke::AppDriver& driver, SDL_Window* window);

    // False when the event asks the game to quit.
    bool handle(const SDL_Event& event);
    // Told of every touch and every trip to the background from now on (empty: nobody).
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    bool isBackground() const { return background_; }

  private:
    // Window pixels (y down) to design points (y up).
    ke::Vec2 toDesign(int x, int y) const;
    void goBackground();
    void goForeground();
    void touch(Event event, const ke::Vec2& at);
    void tell(Event event, const ke::Vec2& at = {});

    ke::AppDriver& driver_;
    SDL_Window* window_;
    bool pressed_ = false;
    ke::Vec2 lastTouch_;
    bool background_ = false;
    Observer observer_;
};

}  // namespace sdl
