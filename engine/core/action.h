#pragma once
// Timed actions: values that change a node over a duration, composed into sequences, spawns and
// repeats. Made by the factories of namespace act (actions.h), run with Node::runAction.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/address_map.h"

namespace ke {

class Node;

class Action : public Ref {
  public:
    // Actions live in the engine's action memory (see ActionMemory below).
    static void* operator new(size_t bytes);
    static void operator delete(void* p, size_t bytes);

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
    int tag_ = -1;            // first: it fills the room the reference count leaves
    Node* target_ = nullptr;  // not retained: the action manager ties the action to its node
};

// Where actions and their step lists live: a block pool of their own (engine/base/block_pool.h),
// so that a crowd's actions lie in the order they were made and a frame reads them as a stream.
class ActionMemory {
  public:
    static void* allocate(size_t bytes);
    static void free(void* p, size_t bytes);
    // False in the sanitizer builds.
    static bool isPooled();
};

// Every running action of every node. Actions of a node off the stage are paused. A node's
// actions step in the order they were run; an action run during a frame's steps takes its first
// step in the next frame. By tag means the first running action of the node with that tag.
//
// A frame walks one flat table, a row per animated node in the order the nodes got their first
// action, so its cost per node stays the same from a hundred nodes to a hundred thousand. Each
// node knows its row, and the table knows which node every running action runs on: stopping one
// action or asking a node for its actions reads that node's row alone.
class ActionManager {
  public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    // Stops action wherever it runs; an action that is not running (ended, even freed) is
    // nothing to stop and is not read.
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();
    // Steps every running action by dt (called by the director each frame).
    void update(float dt);

  private:
    struct Slot {
        Action* action = nullptr;  // retained; null once removed
        uint32_t addedInPass = 0;  // the pass it was added in (0: between passes)
    };
    // One node's actions, half a cache line: a frame reads a row for every animated node. Most
    // nodes run one action at a time; that first slot lives in the row, any further ones in the
    // row's entry of more_.
    struct Row {
        Node* target = nullptr;  // not retained; never touched once the row is gone
        Action* first = nullptr;
        uint32_t firstPass = 0;
        uint32_t slots = 0;  // slots in use, empty ones included
        uint32_t live = 0;
        bool paused = false;
        bool gone = false;   // no action left: no longer found by its node
        bool holes = false;  // some slots are empty
    };

  public:
    // The bytes of the table a frame reads for each animated node.
    static constexpr size_t kRowBytes = sizeof(Row);

  private:
    static constexpr uint32_t kNoRow = UINT32_MAX;
    static constexpr size_t kFetchAhead = 32;  // rows

    static void fetchAhead(const Row& row);

    Row* find(const Node* target);
    const Row* find(const Node* target) const;
    Action* actionAt(size_t row, size_t j) const {
        return j == 0 ? rows_[row].first : more_[row][j - 1].action;
    }
    uint32_t passAt(size_t row, size_t j) const {
        return j == 0 ? rows_[row].firstPass : more_[row][j - 1].addedInPass;
    }
    void push(size_t row, Action* action);
    void dropEmptySlots(size_t row);
    size_t rowFor(Node* target, bool paused);
    void removeSlot(size_t row, size_t index);
    void removeAllFrom(size_t row);
    // Between passes a removal tidies up at once; during a pass (or while a removal is walking
    // the table) it waits for the sweep.
    void settle(size_t row);
    void sweep();
    void sweepIfIdle();

    // The rows may move in memory while a step runs (a step may give a new node its first
    // action): they are always reached by their index.
    std::vector<Row> rows_;
    std::vector<std::vector<Slot>> more_;  // slots after the first, beside rows_ (same index)
    // Which node each running action runs on, by the action's address alone: a flat table of its
    // own, since an entry per action made beside each sprite in the heap would sit between the
    // nodes a frame walks.
    AddressMap<Node*> runningOn_;
    uint32_t pass_ = 0;           // never 0 during a pass
    Action* stepping_ = nullptr;  // the action taking its step
    bool steppingLetGo_ = false;  // its step stopped it: its slot's reference is still to drop
    bool updating_ = false;
    int walking_ = 0;  // passes and removals in progress: no row may lose its index
    bool needsSweep_ = false;
};

}  // namespace ke
