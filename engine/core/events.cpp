#include "engine/core/events.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace ke {

TouchListener* TouchListener::create() {
    return makeAutoreleased<TouchListener>();
}

TouchSubscription::TouchSubscription(Node* node, TouchHandlers handlers, bool swallows) {
    RefPtr<TouchListener> listener = TouchListener::create();
    listener->setSwallowTouches(swallows);
    listener->onTouchBegan = std::move(handlers.began);
    listener->onTouchMoved = std::move(handlers.moved);
    listener->onTouchEnded = std::move(handlers.ended);
    listener->onTouchCancelled = std::move(handlers.cancelled);
    Director::get().getEventDispatcher().addTouchListenerWithSceneGraphPriority(listener.get(), node);
    listener_ = std::move(listener);
}

TouchSubscription::TouchSubscription(TouchSubscription&& other) noexcept
    : listener_(std::move(other.listener_)) {}

TouchSubscription& TouchSubscription::operator=(TouchSubscription&& other) noexcept {
    if (this != &other) {
        reset();
        listener_ = std::move(other.listener_);
    }
    return *this;
}

TouchSubscription::~TouchSubscription() {
    reset();
}

void TouchSubscription::reset() {
    // Taken out of the member first: removing the listener can release the last hold on a node
    // whose teardown drops this subscription again.
    RefPtr<TouchListener> listener = std::move(listener_);
    if (listener) {
        Director::get().getEventDispatcher().removeTouchListener(listener.get());
    }
}

void TouchSubscription::setSwallowTouches(bool swallows) {
    if (listener_) {
        listener_->setSwallowTouches(swallows);
    }
}

TouchSubscription blockTouches(Node* node) {
    return TouchSubscription(
        node,
        {.began = [](Touch*) { return true; }, .moved = nullptr, .ended = nullptr, .cancelled = nullptr});
}

bool touchInBox(const Node* node, const Touch* touch) {
    const Rect box(node->convertToWorldSpace(Vec2(0, 0)), node->getBoundingBox().size);
    return box.containsPoint(touch->getLocation());
}

// One registration of a touch listener. A dispatch works on a copy of the registrations it asks,
// so a listener removed mid-dispatch (or removed and added again) is seen as gone at once: its old
// registration has lost its listener.
struct EventDispatcher::TouchEntry {
    RefPtr<TouchListener> listener;  // null once removed
    Node* node = nullptr;            // scene-graph priority; null for fixed priority
    int priority = 0;                // fixed priority; 0 for scene-graph priority
};

// A finger that is down: where it is and who claimed it.
struct EventDispatcher::ActiveTouch {
    Touch touch;
    std::vector<EntryPtr> claimers;  // in the order they were asked
    bool over = false;               // ended, cancelled or dropped (possibly from inside a handler)
};

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    removeAllListeners();
}

// --- touches

void EventDispatcher::addTouchListenerWithSceneGraphPriority(TouchListener* listener, Node* node) {
    if (!listener || !node) {
        log("events: touch listener or node is null; not registered");
        return;
    }
    if (!admit(listener))
        return;
    auto entry = std::make_shared<TouchEntry>();
    entry->listener = listener;
    entry->node = node;
    bind(*listener, node, 0);
    registry_.emplace(listener, entry);
    nodeEntries_[node].push_back(std::move(entry));
}

void EventDispatcher::addTouchListenerWithFixedPriority(TouchListener* listener, int priority) {
    if (!listener) {
        log("events: touch listener is null; not registered");
        return;
    }
    if (priority == 0) {
        log("events: fixed priority 0 is reserved for scene-graph listeners; not registered");
        return;
    }
    if (!admit(listener))
        return;
    auto entry = std::make_shared<TouchEntry>();
    entry->listener = listener;
    entry->priority = priority;
    bind(*listener, nullptr, priority);
    registry_.emplace(listener, entry);
    // After every listener of the same priority: equal priorities are asked in the order added.
    auto at = std::upper_bound(fixed_.begin(), fixed_.end(), priority,
                               [](int p, const EntryPtr& e) { return p < e->priority; });
    fixed_.insert(at, std::move(entry));
}

void EventDispatcher::removeTouchListener(TouchListener* listener) {
    // Looked up by address before anything is read through it: removing twice is harmless.
    auto it = registry_.find(listener);
    if (it == registry_.end())
        return;
    EntryPtr entry = it->second;
    Dropped dropped;
    if (entry->node) {
        auto list = nodeEntries_.find(entry->node);
        if (list != nodeEntries_.end()) {
            std::erase(list->second, entry);
            if (list->second.empty())
                nodeEntries_.erase(list);
        }
    } else {
        std::erase(fixed_, entry);
    }
    retire(*entry, dropped);
}

void EventDispatcher::touchBegan(int id, const Vec2& location) {
    // A second began for a finger still down means its end was lost on the way: whoever holds
    // the old touch hears that it was cancelled before the new one starts.
    if (ActivePtr lost = takeTouch(id))
        deliver(*lost, &TouchListener::onTouchCancelled);

    auto active = std::make_shared<ActiveTouch>();
    active->touch.id = id;
    active->touch.location = location;
    active->touch.previousLocation = location;
    active->touch.startLocation = location;
    touches_.push_back(active);

    for (const EntryPtr& entry : askingOrder()) {
        if (active->over)
            break;
        RefPtr<TouchListener> listener = entry->listener;
        if (!listener || !listener->isEnabled() || !listener->onTouchBegan)
            continue;
        RefPtr<Node> node = entry->node;
        if (node && !node->isRunning())
            continue;
        if (!listener->onTouchBegan(&active->touch))
            continue;
        // A listener removed inside its own began is never called again (its registration is
        // dead), but its claim still swallows the touch.
        active->claimers.push_back(entry);
        if (listener->isSwallowTouches())
            break;
    }
}

void EventDispatcher::touchMoved(int id, const Vec2& location) {
    ActivePtr active = findTouch(id);
    if (!active)
        return;
    active->touch.previousLocation = active->touch.location;
    active->touch.location = location;
    deliver(*active, &TouchListener::onTouchMoved);
}

void EventDispatcher::touchEnded(int id, const Vec2& location) {
    finish(id, location, &TouchListener::onTouchEnded);
}

void EventDispatcher::touchCancelled(int id, const Vec2& location) {
    finish(id, location, &TouchListener::onTouchCancelled);
}

std::vector<TouchListener*> EventDispatcher::getClaimants(int id) const {
    std::vector<TouchListener*> claimants;
    if (ActivePtr active = findTouch(id)) {
        for (const EntryPtr& entry : active->claimers) {
            if (entry->listener)
                claimants.push_back(entry->listener.get());
        }
    }
    return claimants;
}

std::vector<Node*> EventDispatcher::getTouchableNodes() const {
    std::vector<Node*> nodes;
    for (const EntryPtr& entry : askingOrder()) {
        const TouchListener* listener = entry->listener.get();
        if (entry->node && listener && listener->isEnabled() && listener->onTouchBegan &&
            entry->node->isRunning() && (nodes.empty() || nodes.back() != entry->node))
            nodes.push_back(entry->node);
    }
    return nodes;
}

// --- custom events

CustomListener* EventDispatcher::addCustomListener(const std::string& eventName,
                                                   std::function<void()> callback, Node* node) {
    if (!callback) {
        log("events: custom listener for \"%s\" has no callback; not registered", eventName.c_str());
        return nullptr;
    }
    auto* listener = new CustomListener();
    listener->eventName_ = eventName;
    listener->callback_ = std::move(callback);
    listener->node_ = node;
    customs_.emplace_back(listener);
    listener->release();  // the list's reference is the only one
    return listener;
}

void EventDispatcher::removeCustomListener(CustomListener* listener) {
    Dropped dropped;
    removeCustomsIf([listener](const CustomListener& l) { return &l == listener; }, dropped);
}

void EventDispatcher::removeCustomListeners(const std::string& eventName) {
    Dropped dropped;
    removeCustomsIf([&eventName](const CustomListener& l) { return l.eventName_ == eventName; }, dropped);
}

void EventDispatcher::post(const std::string& eventName) {
    std::vector<RefPtr<CustomListener>> targets;
    for (const auto& listener : customs_) {
        if (listener->eventName_ == eventName)
            targets.push_back(listener);
    }
    for (const auto& listener : targets) {
        if (listener->removed_)
            continue;
        RefPtr<Node> node = listener->node_;
        if (node && !node->isRunning())
            continue;
        listener->callback_();
    }
}

// --- nodes

void EventDispatcher::removeListenersForNode(Node* node) {
    if (!node)
        return;
    Dropped dropped;
    auto list = nodeEntries_.find(node);
    if (list != nodeEntries_.end()) {
        std::vector<EntryPtr> entries = std::move(list->second);
        nodeEntries_.erase(list);
        for (const EntryPtr& entry : entries) retire(*entry, dropped);
    }
    removeCustomsIf([node](const CustomListener& l) { return l.node_ == node; }, dropped);
}

void EventDispatcher::removeAllListeners() {
    Dropped dropped;  // declared first: released last, after every list below is empty
    auto registry = std::move(registry_);
    auto touches = std::move(touches_);
    registry_.clear();
    fixed_.clear();
    nodeEntries_.clear();
    touches_.clear();
    for (auto& [listener, entry] : registry) retire(*entry, dropped);
    for (const ActivePtr& active : touches) active->over = true;
    removeCustomsIf([](const CustomListener&) { return true; }, dropped);
}

// False (and a log line) when listener is already registered.
bool EventDispatcher::admit(TouchListener* listener) const {
    if (registry_.count(listener)) {
        log("events: touch listener is already registered; ignored");
        return false;
    }
    return true;
}

void EventDispatcher::bind(TouchListener& listener, Node* node, int priority) {
    listener.node_ = node;
    listener.fixedPriority_ = priority;
    listener.removed_ = false;
}

// Forgets entry's listener (already taken out of the ordered lists); its reference goes to dropped.
void EventDispatcher::retire(TouchEntry& entry, Dropped& dropped) {
    RefPtr<TouchListener> listener = std::move(entry.listener);
    entry.node = nullptr;
    if (!listener)
        return;
    bind(*listener, nullptr, 0);
    listener->removed_ = true;
    registry_.erase(listener.get());
    dropped.push_back(RefPtr<Ref>(listener.get()));
}

template <typename Pred>
void EventDispatcher::removeCustomsIf(Pred matches, Dropped& dropped) {
    for (const auto& listener : customs_) {
        if (listener->removed_ || !matches(*listener))
            continue;
        listener->removed_ = true;
        listener->node_ = nullptr;
        dropped.push_back(RefPtr<Ref>(listener.get()));
    }
    std::erase_if(customs_, [](const RefPtr<CustomListener>& l) { return l->removed_; });
}

// Who is asked about a new touch: negative fixed priorities, then the scene-graph listeners
// with the node drawn on top first, then positive fixed priorities.
std::vector<EventDispatcher::EntryPtr> EventDispatcher::askingOrder() const {
    std::vector<EntryPtr> order;
    order.reserve(registry_.size());
    auto positive =
        std::find_if(fixed_.begin(), fixed_.end(), [](const EntryPtr& e) { return e->priority > 0; });
    order.insert(order.end(), fixed_.begin(), positive);
    if (!nodeEntries_.empty()) {
        if (Scene* scene = Director::get().getRunningScene())
            collectTopFirst(scene, order);
    }
    order.insert(order.end(), positive, fixed_.end());
    return order;
}

// Reverse drawing order of node's subtree. Drawing goes: children with z < 0, the node, children
// with z >= 0 (each in z, then arrival order); so the last child drawn is asked first.
void EventDispatcher::collectTopFirst(const Node* node, std::vector<EntryPtr>& order) const {
    const std::vector<Node*>& children = node->getChildren();
    size_t i = children.size();
    for (; i > 0 && children[i - 1]->getLocalZOrder() >= 0; --i) collectTopFirst(children[i - 1], order);
    auto own = nodeEntries_.find(node);
    if (own != nodeEntries_.end())
        order.insert(order.end(), own->second.begin(), own->second.end());
    for (; i > 0; --i) collectTopFirst(children[i - 1], order);
}

EventDispatcher::ActivePtr EventDispatcher::findTouch(int id) const {
    for (const ActivePtr& active : touches_) {
        if (active->touch.id == id)
            return active;
    }
    return nullptr;
}

EventDispatcher::ActivePtr EventDispatcher::takeTouch(int id) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [id](const ActivePtr& a) { return a->touch.id == id; });
    if (it == touches_.end())
        return nullptr;
    ActivePtr active = std::move(*it);
    touches_.erase(it);
    active->over = true;
    return active;
}

void EventDispatcher::finish(int id, const Vec2& location, Handler handler) {
    ActivePtr active = takeTouch(id);
    if (!active)
        return;
    active->touch.previousLocation = active->touch.location;
    active->touch.location = location;
    deliver(*active, handler);
}

// Hands a later phase of the touch to the listeners that claimed it and are still live,
// enabled and on the stage.
void EventDispatcher::deliver(ActiveTouch& active, Handler handler) {
    const bool finishing = active.over;
    const std::vector<EntryPtr> claimers = active.claimers;
    for (const EntryPtr& entry : claimers) {
        // A moved whose touch ended from inside a handler stops there.
        if (!finishing && active.over)
            break;
        RefPtr<TouchListener> listener = entry->listener;
        if (!listener || !listener->isEnabled())
            continue;
        RefPtr<Node> node = entry->node;
        if (node && !node->isRunning())
            continue;
        const auto& call = (*listener).*handler;
        if (call)
            call(&active.touch);
    }
}

}  // namespace ke
