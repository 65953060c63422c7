#pragma once
// How a front end drives a launched game: the phone's start-up and the desktop window hand over
// the single finger in design points, step one frame at a time and tell the game when the app goes
// to the background and comes back. The test harness does the same for tests and scripts, on a
// virtual clock and with the log captured; a front end that shows the game to a player uses this.
#include "engine/base/geometry.h"

namespace ke {

class AppDriver {
  public:
    // The one finger (id 0), in design points with y up.
    void touchBegan(const Vec2& at);
    void touchMoved(const Vec2& to);
    void touchEnded(const Vec2& at);
    void touchCancelled(const Vec2& at);
    // Any of several fingers down at once (a browser's or a phone's touch screen): id tells them
    // apart for as long as each stays down; the one finger above is id 0.
    void touchBegan(int id, const Vec2& at);
    void touchMoved(int id, const Vec2& to);
    void touchEnded(int id, const Vec2& at);
    void touchCancelled(int id, const Vec2& at);

    // One frame of the director (Director::stepFrame).
    void stepFrame();

    // The app left the screen or came back: the registered application hears of it (it stops and
    // starts the animation and the music). Nothing happens without an application.
    void enterBackground();
    void enterForeground();
};

}  // namespace ke
