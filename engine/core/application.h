#pragma once
// The application object: the engine calls it at launch and when the app goes to the background
// or comes back. Constructing one registers it as the one application of the process.
#include <string>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace ke {

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
};

class Application {
  public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The registered application, or null.
    static Application* getInstance();

    // Before the view is made: the drawing surface's bit depths.
    virtual void configureSurface(SurfaceAttributes& attributes) { (void)attributes; }
    // Launching has finished; returns whether the app could start.
    virtual bool onLaunched() = 0;
    virtual void onEnterBackground() {}
    virtual void onEnterForeground() {}
};

// The surface the game is drawn on. On Android the engine makes it before launch; on the desktop
// the game makes a window view when there is none (the front end installs how windows are made).
class View : public Ref {
  public:
    using WindowFactory = View* (*)(const std::string& title, const Rect& rect, float zoom);
    static void setWindowFactory(WindowFactory factory);
    // A window view from the installed factory; without one a plain view of rect's size.
    static View* createWindowed(const std::string& title, const Rect& rect, float zoom);
    static View* create(const Size& frameSize);  // autoreleased

    const std::string& getTitle() const { return title_; }
    const Size& getFrameSize() const { return frameSize_; }
    void setFrameSize(const Size& size) { frameSize_ = size; }
    float getZoom() const { return zoom_; }

  protected:
    View() = default;
    bool init(const Size& frameSize) {
        frameSize_ = frameSize;
        return true;
    }
    // Born only through makeAutoreleased.
    template <typename T, typename... Args>
    friend T* makeAutoreleased(Args&&... args);

    std::string title_;
    Size frameSize_;
    float zoom_ = 1.0f;
};

}  // namespace ke
