#include "engine/core/app_driver.h"

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/events.h"

namespace ke {
namespace {

constexpr int kTouchId = 0;

EventDispatcher& dispatcher() {
    return Director::get().getEventDispatcher();
}

}  // namespace

void AppDriver::touchBegan(const Vec2& at) {
    dispatcher().touchBegan(kTouchId, at);
}

void AppDriver::touchMoved(const Vec2& to) {
    dispatcher().touchMoved(kTouchId, to);
}

void AppDriver::touchEnded(const Vec2& at) {
    dispatcher().touchEnded(kTouchId, at);
}

void AppDriver::touchCancelled(const Vec2& at) {
    dispatcher().touchCancelled(kTouchId, at);
}

void AppDriver::stepFrame() {
    Director::get().stepFrame();
}

void AppDriver::enterBackground() {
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
