/*
 * Passes a front end's touches to the director's event dispatcher and its frame steps to the
 * director, and tells the registered application when the app leaves or returns. Touch calls
 * without an id go through those with one, and the functions here keep no state between calls.
 */
#include "engine/core/app_driver.h"

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/events.h"

namespace ke {
namespace {

// A caller that passes 0 to the overloads with an id drives this same finger.
constexpr int kTouchId = 0;

EventDispatcher& dispatcher() {
    return Director::get().getEventDispatcher();
}

}  // namespace

void AppDriver::touchBegan(const Vec2& at) {
    touchBegan(kTouchId, at);
}

void AppDriver::touchMoved(const Vec2& to) {
    touchMoved(kTouchId, to);
}

void AppDriver::touchEnded(const Vec2& at) {
    touchEnded(kTouchId, at);
}

void AppDriver::touchCancelled(const Vec2& at) {
    touchCancelled(kTouchId, at);
}

void AppDriver::touchBegan(int id, const Vec2& at) {
    dispatcher().touchBegan(id, at);
}

void AppDriver::touchMoved(int id, const Vec2& to) {
    dispatcher().touchMoved(id, to);
}

void AppDriver::touchEnded(int id, const Vec2& at) {
    dispatcher().touchEnded(id, at);
}

void AppDriver::touchCancelled(int id, const Vec2& at) {
    dispatcher().touchCancelled(id, at);
}

void AppDriver::stepFrame() {
    Director::get().stepFrame();
}

void AppDriver::enterBackground() {
    // Null before an application is constructed and after the registered one is destroyed.
    if (Application* application = Application::getInstance()) {
        application->onEnterBackground();
    }
}

void AppDriver::enterForeground() {
    if (Application* application = Application::getInstance()) {
        application->onEnterForeground();
    }
}

}  // namespace ke
