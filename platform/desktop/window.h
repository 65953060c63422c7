#pragma once
// The game in a real window: SDL draws each frame, the mouse is the single touch, frames come at
// the animation interval in real time, closing the window quits, and minimising it sends the game
// to the background until it is restored.
#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/core/app_driver.h"
#include "engine/core/application.h"
#include "platform/desktop/recorder.h"
#include "platform/desktop/script.h"

namespace desktop {

class Transcript;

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
    // window gives the size the mouse is measured in; null: the frame's own size.
    WindowInput(ke::AppDriver& driver, SDL_Window* window);

    // False when the event asks the game to quit.
    bool handle(const SDL_Event& event);
    // Every touch of the first finger (id 0) and every trip to the background from now on is
    // also written there (null: none).
    void setRecorder(Recorder* recorder) { recorder_ = recorder; }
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
    void touch(Command::Kind kind, int id, const ke::Vec2& at);
    void record(Command::Kind kind, const ke::Vec2& at = {});

    ke::AppDriver& driver_;
    SDL_Window* window_;
    std::vector<Pointer> down_;  // every touch held now
    bool background_ = false;
    Recorder* recorder_ = nullptr;
};

struct WindowRun {
    std::optional<double> seconds;  // real seconds to run; empty: until the window is closed
    std::string shotPath;           // empty: no screenshot; else the last frame is saved there
    Recorder* recorder = nullptr;   // writes what the player did, frame by frame (null: nothing)
};

// Plays the launched game in its window, driving it as a phone does: frames at the animation
// interval in real time, the mouse as the touch. Returns the program's exit status.
int runWindow(Transcript& transcript, const WindowRun& run);

}  // namespace desktop
