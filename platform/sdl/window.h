#pragma once
// The game in a real SDL window, as every SDL host has it: the window with its renderer, and what
// the window's events mean to the game (the mouse is the single touch, closing the window quits,
// minimising it sends the game to the background until it is restored). How frames are paced is
// the host's own.
#include <SDL.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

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

// What the window's events mean to the game: the left mouse button is one touch (down, moved while
// held, up) and each finger on a touch screen is a touch of its own, several at once; hiding or
// minimising the window (a browser tab left) sends the app to the background, where every held
// touch is cancelled, and showing or restoring it brings the app back; closing quits.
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
    // Told of every touch of the first finger (id 0) and every trip to the background from now on
    // (empty: nobody).
    void setObserver(Observer observer) { observer_ = std::move(observer); }
    bool isBackground() const { return background_; }

  private:
    // What holds a touch down: the mouse, or one finger of a touch screen.
    struct Pointer {
        bool mouse = false;
        SDL_FingerID finger = 0;
        int id = 0;  // the touch's id in the game: the lowest one free when it went down
        ke::Vec2 last;
    };

    // Window pixels (y down) to design points (y up).
    ke::Vec2 toDesign(float x, float y) const;
    // A finger's place, given as a fraction of the window, in design points.
    ke::Vec2 fingerToDesign(float x, float y) const;
    Pointer* find(bool mouse, SDL_FingerID finger);
    void press(bool mouse, SDL_FingerID finger, const ke::Vec2& at);
    void moveTo(Pointer& pointer, const ke::Vec2& to);
    void lift(Pointer& pointer, const ke::Vec2& at);
    void goBackground();
    void goForeground();
    void touch(Event event, int id, const ke::Vec2& at);
    void tell(Event event, const ke::Vec2& at = {});

    ke::AppDriver& driver_;
    SDL_Window* window_;
    std::vector<Pointer> down_;  // every touch held now
    bool background_ = false;
    Observer observer_;
};

}  // namespace sdl
