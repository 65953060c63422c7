/*
 * Keeps two process-wide pointers, the registered application and the function that makes window
 * views, and builds views with or without that function. A factory counts only for windows made
 * after it is installed.
 */
#include "engine/core/application.h"

#include "engine/base/log.h"

namespace ke {
namespace {

// Not owned: the constructor sets it and the destructor clears it.
Application* gApplication = nullptr;
View::WindowFactory gWindowFactory = nullptr;

}  // namespace

Application::Application() {
    if (gApplication) {
        log("application: a second application object replaces the first");
    }
    gApplication = this;
}

Application::~Application() {
    // Destroying a replaced application leaves its successor registered; destroying the successor
    // does not bring the first one back.
    if (gApplication == this) {
        gApplication = nullptr;
    }
}

Application* Application::getInstance() {
    return gApplication;
}

void View::setWindowFactory(WindowFactory factory) {
    gWindowFactory = factory;
}

View* View::createWindowed(const std::string& title, const Rect& rect, float zoom) {
    if (gWindowFactory) {
        return gWindowFactory(title, rect, zoom);
    }
    // Only the size of rect is used here; its origin is dropped.
    View* view = create(rect.size);
    view->title_ = title;
    view->zoom_ = zoom;
    return view;
}

View* View::create(const Size& frameSize) {
    return makeAutoreleased<View>(frameSize);
}

}  // namespace ke
