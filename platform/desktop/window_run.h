#pragma once
// The kestrine program's window: the launched game played in real time in an SDL window, frames at
// the animation interval, the mouse as the touch, what the player did written down as a script
// that replays it headless, and the last frame saved when asked.
#include <optional>
#include <string>

#include "platform/desktop/recorder.h"
#include "platform/sdl/window.h"

namespace desktop {

class Transcript;

struct WindowRun {
    std::optional<double> seconds;  // real seconds to run; empty: until the window is closed
    std::string shotPath;           // empty: no screenshot; else the last frame is saved there
    Recorder* recorder = nullptr;   // writes what the player did, frame by frame (null: nothing)
};

// Writes each touch and each trip to the background the window's input makes as the script
// command that plays it again (null recorder: writes nothing).
sdl::WindowInput::Observer recordInto(Recorder* recorder);

// Plays the launched game in its window, driving it as a phone does: frames at the animation
// interval in real time, the mouse as the touch. Returns the program's exit status.
int runWindow(Transcript& transcript, const WindowRun& run);

}  // namespace desktop
