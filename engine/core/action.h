#pragma once
// Timed actions: values that change a node over a duration, composed into sequences, spawns and
// repeats. Made by the factories of namespace act (actions.h), run with Node::runAction.
#include <cstddef>
#include <memory>

#include "engine/base/ref.h"

namespace ke {

class Node;

class Action : public Ref {
  public:
    // Binds the action to its node and restarts it from its beginning.
    virtual void startWithTarget(Node* target);
    // Called when the action ends or is stopped (no more steps).
    virtual void stop();
    // Advances by dt seconds of the node's time.
    virtual void step(float dt) = 0;
    // Sets the state at a normalised time 0..1 (used by composites and eases).
    virtual void update(float t) = 0;
    virtual bool isDone() const = 0;
    // Seconds the action takes; 0 for instant actions; negative for actions that never end.
    virtual float getDuration() const = 0;
    // A fresh copy in its initial state (for repeats and composites that restart their steps),
    // autoreleased like the factories' actions.
    virtual Action* clone() const = 0;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Action() = default;
    Node* target_ = nullptr;  // not retained: the action manager ties the action to its node
    int tag_ = -1;
};

// Every running action of every node. Actions of a node off the stage are paused. A node's
// actions step in the order they were run; an action run during a frame's steps takes its first
// step in the next frame. By tag means the first running action of the node with that tag.
class ActionManager {
  public:
    virtual ~ActionManager() = default;
    virtual void addAction(Action* action, Node* target, bool paused) = 0;
    virtual void removeAction(Action* action) = 0;
    virtual void removeAllActionsFromTarget(Node* target) = 0;
    virtual void removeActionByTag(int tag, Node* target) = 0;
    virtual Action* getActionByTag(int tag, const Node* target) const = 0;
    virtual size_t getNumberOfRunningActionsInTarget(const Node* target) const = 0;
    virtual void pauseTarget(Node* target) = 0;
    virtual void resumeTarget(Node* target) = 0;
    virtual void removeAllActions() = 0;
    // Steps every running action by dt (called by the director each frame).
    virtual void update(float dt) = 0;
};

std::unique_ptr<ActionManager> makeActionManager();

}  // namespace ke
