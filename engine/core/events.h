#pragma once
// Touches and custom events, dispatched by the one event dispatcher.
//
// Touch listeners registered for a node are asked in scene-graph order: the node drawn on top
// first (following z-order and the tree). Fixed-priority listeners come before them when their
// priority is negative and after them when positive, lower values first. A listener whose node is
// off the stage is paused; cleanup of its node removes it. Listeners added or removed during a
// dispatch are safe: additions take part from the next touch, removals take effect at once.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"

namespace ke {

class Node;

// One finger, in design points with y up.
struct Touch {
    int id = 0;
    Vec2 location;
    Vec2 previousLocation;
    Vec2 startLocation;

    const Vec2& getLocation() const { return location; }
    const Vec2& getPreviousLocation() const { return previousLocation; }
    const Vec2& getStartLocation() const { return startLocation; }
    Vec2 getDelta() const { return location - previousLocation; }
};

class TouchListener : public Ref {
  public:
    static TouchListener* create();  // autoreleased

    // Returns whether the listener claims the touch; moved / ended / cancelled go only to
    // the listeners that claimed it.
    std::function<bool(Touch*)> onTouchBegan;
    std::function<void(Touch*)> onTouchMoved;
    std::function<void(Touch*)> onTouchEnded;
    std::function<void(Touch*)> onTouchCancelled;

    // A listener that claims and swallows a touch hides it from every later listener.
    void setSwallowTouches(bool swallow) { swallow_ = swallow; }
    bool isSwallowTouches() const { return swallow_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    Node* getNode() const { return node_; }

  private:
    friend class EventDispatcher;
    TouchListener() = default;
    bool init() { return true; }
    // Born only through makeAutoreleased.
    template <typename T, typename... Args>
    friend T* makeAutoreleased(Args&&... args);

    bool swallow_ = false;
    bool enabled_ = true;
    bool removed_ = false;
    Node* node_ = nullptr;   // not retained; cleanup of the node removes the listener
    int fixedPriority_ = 0;  // 0: scene-graph priority
};

// A listener for events posted by name, tied to a node (paused off the stage, gone with its
// cleanup) or standalone (until removed).
class CustomListener : public Ref {
  public:
    const std::string& getEventName() const { return eventName_; }
    Node* getNode() const { return node_; }

  private:
    friend class EventDispatcher;
    CustomListener() = default;
    std::string eventName_;
    std::function<void()> callback_;
    Node* node_ = nullptr;
    bool removed_ = false;
};

// The one event dispatcher, owned by the director.
class EventDispatcher {
  public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    // --- touches
    // Retains listener until it is removed. Registering one listener twice logs and does nothing.
    // Screens and widgets take touches through a TouchSubscription rather than these.
    void addTouchListenerWithSceneGraphPriority(TouchListener* listener, Node* node);
    void addTouchListenerWithFixedPriority(TouchListener* listener, int priority);
    void removeTouchListener(TouchListener* listener);

    // Front ends feed the single touch here (design points, y up).
    void touchBegan(int id, const Vec2& location);
    void touchMoved(int id, const Vec2& location);
    void touchEnded(int id, const Vec2& location);
    void touchCancelled(int id, const Vec2& location);

    // The listeners that claimed finger id while it is down, in the order they were asked; empty
    // when it is not down. Lets a driver tell whether a tap reached the node it aimed at.
    std::vector<TouchListener*> getClaimants(int id) const;
    // Nodes on the stage whose enabled listeners a new touch would ask, the one drawn on top
    // first: what a player could press right now.
    std::vector<Node*> getTouchableNodes() const;

    // --- custom events (no payload)
    CustomListener* addCustomListener(const std::string& eventName, std::function<void()> callback,
                                      Node* node = nullptr);
    void removeCustomListener(CustomListener* listener);
    void removeCustomListeners(const std::string& eventName);
    void post(const std::string& eventName);

    // --- nodes
    // Removes every listener tied to node (called by Node::cleanup).
    void removeListenersForNode(Node* node);
    // Removes every listener, touch and custom, and ends any touch in progress (Director::reset).
    void removeAllListeners();

  private:
    struct TouchEntry;
    struct ActiveTouch;
    using EntryPtr = std::shared_ptr<TouchEntry>;
    using ActivePtr = std::shared_ptr<ActiveTouch>;
    // References released only once the dispatcher's own books are straight again: releasing a
    // listener can destroy the node its handler captured, whose cleanup calls back into us.
    using Dropped = std::vector<RefPtr<Ref>>;
    using Handler = std::function<void(Touch*)> TouchListener::*;

    bool admit(TouchListener* listener) const;
    static void bind(TouchListener& listener, Node* node, int priority);
    void retire(TouchEntry& entry, Dropped& dropped);
    template <typename Pred>
    void removeCustomsIf(Pred matches, Dropped& dropped);
    std::vector<EntryPtr> askingOrder() const;
    void collectTopFirst(const Node* node, std::vector<EntryPtr>& order) const;
    ActivePtr findTouch(int id) const;
    ActivePtr takeTouch(int id);
    void finish(int id, const Vec2& location, Handler handler);
    static void deliver(ActiveTouch& active, Handler handler);

    std::unordered_map<const TouchListener*, EntryPtr> registry_;
    std::vector<EntryPtr> fixed_;  // by priority, then the order added
    std::unordered_map<const Node*, std::vector<EntryPtr>> nodeEntries_;
    std::vector<ActivePtr> touches_;
    std::vector<RefPtr<CustomListener>> customs_;  // in the order added
};

// What a node does with each phase of the touches it claims; a phase left empty is ignored.
struct TouchHandlers {
    std::function<bool(Touch*)> began;
    std::function<void(Touch*)> moved;
    std::function<void(Touch*)> ended;
    std::function<void(Touch*)> cancelled;
};

// The one bridge from a subscription to a node's own touch handlers: onTouchBegan, onTouchMoved
// and onTouchEnded, and onTouchCancelled where the class has one (without it a cancelled touch
// goes unheard, as an empty phase does). The handlers are called virtually, so a class that
// overrides them gets its own.
//
//   touches_ = ke::TouchSubscription(this, ke::touchHandlersOf(this));
template <class T>
TouchHandlers touchHandlersOf(T* node) {
    TouchHandlers handlers{.began = [node](Touch* touch) { return node->onTouchBegan(touch); },
                           .moved = [node](Touch* touch) { node->onTouchMoved(touch); },
                           .ended = [node](Touch* touch) { node->onTouchEnded(touch); },
                           .cancelled = nullptr};
    if constexpr (requires(Touch * touch) { node->onTouchCancelled(touch); }) {
        handlers.cancelled = [node](Touch* touch) { node->onTouchCancelled(touch); };
    }
    return handlers;
}

// How a screen, widget or menu takes touches: a listener registered at a node's scene-graph
// priority for as long as the subscription lives. It is move-only; dropping it (or reset())
// takes the listener off the dispatcher. The node's cleanup also removes the listener, after which
// the subscription holds a dead listener and dropping it is harmless. The dispatcher keeps the
// node alive around each call, so the handlers may capture the node that owns the subscription.
//
//   touches_ = ke::TouchSubscription(this, ke::touchHandlersOf(this));
class TouchSubscription {
  public:
    TouchSubscription() = default;
    // swallows: a touch the handlers claim is hidden from every later listener.
    TouchSubscription(Node* node, TouchHandlers handlers, bool swallows = true);
    TouchSubscription(TouchSubscription&& other) noexcept;
    TouchSubscription& operator=(TouchSubscription&& other) noexcept;
    TouchSubscription(const TouchSubscription&) = delete;
    TouchSubscription& operator=(const TouchSubscription&) = delete;
    ~TouchSubscription();

    // Stops listening now.
    void reset();
    explicit operator bool() const { return static_cast<bool>(listener_); }
    void setSwallowTouches(bool swallows);

  private:
    RefPtr<TouchListener> listener_;
};

// An overlay's guard: claims and swallows every touch that reaches node's place in the drawing
// order, so nothing drawn beneath node reacts while it is shown.
TouchSubscription blockTouches(Node* node);

// Whether the touch lies in node's box: its bounding-box size laid from its origin in world space,
// edges included. Visibility is not looked at. The hit test of the game's sprite buttons and targets.
bool touchInBox(const Node* node, const Touch* touch);

}  // namespace ke
