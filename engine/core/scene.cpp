/*
 * Builds the root of a screen and the layers placed on it, sized from the director's visible
 * rectangle at the moment init runs; nothing here follows a later change of that rectangle. A
 * layer's touch state lives in one subscription, which both the touch switch and cleanup act on.
 * The colour layer stores its paint as the node's own colour and opacity, and draw turns the
 * colour and the opacity it is handed into one rectangle.
 */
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

Scene* Scene::createHolding(Node* layer) {
    if (!layer) {
        return nullptr;
    }
    Scene* scene = create();
    scene->addChild(layer);
    return scene;
}

// The position places the anchor point, so the node's middle lands there only with the anchor at
// its middle. With origin (40, 0) and a visible size of 880 x 640 the position is (480, 320).
void centreOnVisibleArea(Node* node) {
    const Director& director = Director::get();
    const Vec2 origin = director.getVisibleOrigin();
    const Size visible = director.getVisibleSize();
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
}

Vec2 topCentreOfVisibleAreaIn(const Node* node) {
    const Director& director = Director::get();
    const Vec2 origin = director.getVisibleOrigin();
    const Size visible = director.getVisibleSize();
    // The node's transform at this moment decides the answer, so place and scale the node before
    // asking.
    return node->convertToNodeSpace({origin.x + visible.width / 2, origin.y + visible.height});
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

void Layer::setTouchEnabled(bool enabled, bool swallows) {
    // With no change of state the subscription is kept, and only its swallow flag is passed on.
    if (enabled == isTouchEnabled()) {
        touches_.setSwallowTouches(swallows);
        return;
    }
    if (!enabled) {
        touches_.reset();
        return;
    }
    touches_ = TouchSubscription(this, touchHandlersOf(this), swallows);
}

void Layer::cleanup() {
    Node::cleanup();
    // The dispatcher has dropped the listener with the node's others; touches stay off until
    // turned on again.
    touches_.reset();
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
    return makeAutoreleased<LayerColor>(color, width, height);
}

bool LayerColor::init() {
    const Size visible = Director::get().getVisibleSize();
    return init({0, 0, 0, 0}, visible.width, visible.height);
}

bool LayerColor::init(const Color4B& color, float width, float height) {
    // The Layer:: matters: plain init() is LayerColor's own, which calls this overload and would
    // recurse without end.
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
