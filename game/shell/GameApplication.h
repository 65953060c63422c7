#pragma once
// The application object the engine calls at launch and when the app goes to the background or
// comes back. Constructing it registers it as the process's one application.
#include "engine/base/geometry.h"
#include "engine/core/application.h"
#include "engine/core/director.h"

class GameApplication : public ke::Application {
  public:
    void configureSurface(ke::SurfaceAttributes& attributes) override;
    // Sets up the view, the frame rate and the search paths, then starts the game.
    bool onLaunched() override;
    // Only the frame clock stops and starts; the running scene and the music are left alone.
    void onEnterBackground() override;
    void onEnterForeground() override;

    // The fit policy for a frame: fixed width for portrait and square frames, else fixed height,
    // so one scale serves both axes and nothing is stretched or cut off.
    static ke::FitPolicy fitPolicyFor(const ke::Size& frame);
};
