#include "engine/core/scene.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/renderer.h"

namespace ke {

// --- Scene

Scene* Scene::create() {
    return makeAutoreleased<Scene>();
}

bool Scene::init() {
    setContentSize(Director::get().getVisibleSize());
    return true;
}

// --- Layer

Layer* Layer::create() {
    return makeAutoreleased<Layer>();
}

bool Layer::init() {
    setContentSize(Director::get().getVisibleSize());
    return true;
}

Layer::~Layer() {
    setTouchEnabled(false);
}

void Layer::setTouchEnabled(bool enabled, bool swallows) {
    if (enabled == isTouchEnabled()) {
        if (touchListener_) {
            touchListener_->setSwallowTouches(swallows);
        }
        return;
    }
    EventDispatcher& dispatcher = Director::get().getEventDispatcher();
    if (!enabled) {
        TouchListener* listener = touchListener_;
        touchListener_ = nullptr;
        dispatcher.removeTouchListener(listener);
        listener->release();
        return;
    }
    TouchListener* listener = TouchListener::create();
    listener->setSwallowTouches(swallows);
    // The dispatcher keeps the layer alive around each call and drops the listener with the
    // layer's cleanup, so the handlers may point at the layer.
    listener->onTouchBegan = [this](Touch* touch) { return onTouchBegan(touch); };
    listener->onTouchMoved = [this](Touch* touch) { onTouchMoved(touch); };
    listener->onTouchEnded = [this](Touch* touch) { onTouchEnded(touch); };
    listener->onTouchCancelled = [this](Touch* touch) { onTouchCancelled(touch); };
    listener->retain();
    touchListener_ = listener;
    dispatcher.addTouchListenerWithSceneGraphPriority(listener, this);
}

void Layer::cleanup() {
    Node::cleanup();
    // The dispatcher has dropped the listener with the node's others.
    if (TouchListener* listener = std::exchange(touchListener_, nullptr)) {
        listener->release();
    }
}

bool Layer::onTouchBegan(Touch* touch) {
    (void)touch;
    return false;
}

void Layer::onTouchMoved(Touch* touch) {
    (void)touch;
}

void Layer::onTouchEnded(Touch* touch) {
    (void)touch;
}

void Layer::onTouchCancelled(Touch* touch) {
    (void)touch;
}

// --- LayerColor

LayerColor* LayerColor::create(const Color4B& color) {
    const Size visible = Director::get().getVisibleSize();
    return create(color, visible.width, visible.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->init(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::init() {
    const Size visible = Director::get().getVisibleSize();
    return init({0, 0, 0, 0}, visible.width, visible.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    if (!Layer::init()) {
        return false;
    }
    setContentSize({width, height});
    setColor({color.r, color.g, color.b});
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    const Color3B& c = getColor();
    const Size& size = getContentSize();
    renderer.drawRect({0, 0, size.width, size.height}, world, {c.r, c.g, c.b, opacity});
}

}  // namespace ke
