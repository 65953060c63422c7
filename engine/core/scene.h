#pragma once
// The root of a screen, plain layers and full-screen colour layers.
#include "engine/core/events.h"
#include "engine/core/node.h"

namespace ke {

// A scene fills the visible rectangle; the director runs one at a time.
class Scene : public Node {
  public:
    static Scene* create();
    // A new scene holding layer (the screen) as its one child: how a screen makes its scene. Null
    // when layer is null, as when the screen's init failed.
    static Scene* createHolding(Node* layer);
    bool init() override;
};

// Anchors node at its middle and puts it in the middle of the visible area: where a screen puts
// its scene file's root, whatever the frame's shape.
void centreOnVisibleArea(Node* node);

// The middle of the visible area's top edge in node's own space: where a screen hangs its top bar
// so that it spans the top of any frame, however far its scene file's root reaches.
Vec2 topCentreOfVisibleAreaIn(const Node* node);

// A layer fills the visible rectangle and can take single touches for itself.
class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;

    // Turns on one touch listener at scene-graph priority that calls the four handlers below.
    // swallows: a touch this layer claims is hidden from every later listener.
    void setTouchEnabled(bool enabled, bool swallows = false);
    bool isTouchEnabled() const { return static_cast<bool>(touches_); }
    // Also turns the touches off: the layer's listener goes with its cleanup.
    void cleanup() override;

    virtual bool onTouchBegan(Touch* touch);  // claims the touch when true; default false
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);

  private:
    TouchSubscription touches_;
};

// A layer painted in one colour over the visible rectangle (or a given size). Its opacity is the
// strength of its paint: an overlay at 180 dims what lies beneath it, not the panel it holds.
class LayerColor : public Layer {
  public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    bool init(const Color4B& color, float width, float height);

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;
    bool cascadesOpacity() const override { return false; }
};

}  // namespace ke
