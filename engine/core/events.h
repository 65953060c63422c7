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
    friend class EventDispatcherImpl;  // the dispatcher makeEventDispatcher() returns
    TouchListener() = default;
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
    friend class EventDispatcherImpl;
    CustomListener() = default;
    std::string eventName_;
    std::function<void()> callback_;
    Node* node_ = nullptr;
    bool removed_ = false;
};

class EventDispatcher {
  public:
    virtual ~EventDispatcher() = default;

    // --- touches
    // Retains listener until it is removed. Registering one listener twice logs and does nothing.
    virtual void addTouchListenerWithSceneGraphPriority(TouchListener* listener, Node* node) = 0;
    virtual void addTouchListenerWithFixedPriority(TouchListener* listener, int priority) = 0;
    virtual void removeTouchListener(TouchListener* listener) = 0;

    // Front ends feed the single touch here (design points, y up).
    virtual void touchBegan(int id, const Vec2& location) = 0;
    virtual void touchMoved(int id, const Vec2& location) = 0;
    virtual void touchEnded(int id, const Vec2& location) = 0;
    virtual void touchCancelled(int id, const Vec2& location) = 0;

    // The listeners that claimed finger id while it is down, in the order they were asked; empty
    // when it is not down. Lets a driver tell whether a tap reached the node it aimed at.
    virtual std::vector<TouchListener*> getClaimants(int id) const = 0;
    // Nodes on the stage whose enabled listeners a new touch would ask, the one drawn on top
    // first: what a player could press right now.
    virtual std::vector<Node*> getTouchableNodes() const = 0;

    // --- custom events (no payload)
    virtual CustomListener* addCustomListener(const std::string& eventName, std::function<void()> callback,
                                              Node* node = nullptr) = 0;
    virtual void removeCustomListener(CustomListener* listener) = 0;
    virtual void removeCustomListeners(const std::string& eventName) = 0;
    virtual void post(const std::string& eventName) = 0;

    // --- nodes
    // Removes every listener tied to node (called by Node::cleanup).
    virtual void removeListenersForNode(Node* node) = 0;
    // Removes every listener, touch and custom, and ends any touch in progress (Director::reset).
    virtual void removeAllListeners() = 0;
};

std::unique_ptr<EventDispatcher> makeEventDispatcher();

// What a node does with each phase of the touches it claims; a phase left empty is ignored.
struct TouchHandlers {
    std::function<bool(Touch*)> began;
    std::function<void(Touch*)> moved;
    std::function<void(Touch*)> ended;
    std::function<void(Touch*)> cancelled;
};

// A new listener that swallows the touches it claims and hands them to handlers, registered with
// the director's dispatcher at node's scene-graph priority. The caller holds one reference to it
// and releases it when done; node's cleanup removes it from the dispatcher.
TouchListener* listenToTouches(Node* node, TouchHandlers handlers);

// Takes listener off the director's dispatcher and releases the caller's reference; listener is
// left null. A null listener does nothing.
void stopListeningToTouches(TouchListener*& listener);

}  // namespace ke
