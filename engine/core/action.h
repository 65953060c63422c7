#pragma once
// Timed actions: values that change a node over a duration, composed into sequences, spawns and
// repeats. Made by the factories of namespace act (actions.h), run with Node::runAction.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/address_map.h"

namespace ke {

class Node;
class ActionManager;

namespace detail {
enum class PackedForm : uint8_t;
struct PackedStep;
struct Packing;

enum class TweenKind : uint8_t {
    kMoveBy,
    kMoveTo,
    kScaleBy,
    kScaleTo,
    kRotateBy,
    kRotateTo,
    kFadeTo,
    kDelay
};

// A move's, scale's, turn's, fade's or wait's whole state as plain data, stepped the same way by
// its action object and by the action manager's table (action_tween.h).
struct Tween {
    Vec2 to;    // the change, factor or end value it was made with (x alone for turns and fades)
    Vec2 from;  // where the node was when it started (folded on by relative actions)
    Vec2 last;  // what a relative action last set
};
}  // namespace detail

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

  private:
    friend struct detail::Packing;
    // The engine's common timed actions, their eased forms and sequences of them can run as plain
    // data in the action manager's table, stepped there without this object, which stays the
    // handle callers hold. Which of those this action is (asked before it starts):
    virtual detail::PackedForm packedForm() const;
    // Once started: begins step `index` (0 is the first, or the action itself when it is not a
    // sequence) and writes it to `out`; false past the last step.
    virtual bool packStep(size_t index, detail::PackedStep* out);
    // The table stepped it to its end: from now on it reads as done.
    virtual void endPacked() {}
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
// A frame walks one flat table, a row of one cache line per animated node in the order the nodes
// got their first action, so its cost per node stays the same from a hundred nodes to a hundred
// thousand. A node's first action, when it is a move, scale, turn, fade or wait (eased or not) or
// a sequence of those, is kept in the row itself as plain data and stepped there: for a move the
// frame then reads that line and writes half of it (the row's clocks lie apart from the rest) and
// the node's position, and touches nothing else. Other actions, and any further ones of the same node, are
// stepped through their objects, in the order they were run. Each node knows its row, and the table knows
// which node every running action runs on: stopping one action or asking a node for its actions reads that
// node's row alone.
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
    static constexpr size_t kLine = 64;
    // A row's flags.
    static constexpr uint8_t kGone = 1;       // no action left: no longer found by its node
    static constexpr uint8_t kPaused = 2;     // its node is off the stage
    static constexpr uint8_t kPacked = 4;     // the first action is stepped in the row
    static constexpr uint8_t kMore = 8;       // more than one slot: the object path walks them all
    static constexpr uint8_t kSequence = 16;  // the packed action is a sequence
    static constexpr uint8_t kLinear = 0xff;  // a row's ease when its step is not eased

    struct Slot {
        Action* action = nullptr;  // retained; null once removed
        uint32_t addedInPass = 0;  // the pass it was added in (0: between passes)
    };
    // What a frame reads of one animated node: half a line here and its Clocks, the other half.
    // When the node's first action is packed, its current step is kept here: what it changes and
    // by how much, from where, and its length. A move writes the node's position where the node
    // keeps it, and reads nothing of the node itself.
    struct alignas(kLine / 2) Row {
        Vec2* position = nullptr;  // the node's (moves write it there); never touched once gone
        Vec2 to;                   // the step's change, factor or end value
        Vec2 from;                 // where the node was when the step began (folded on by relative steps)
        float duration = 0;
        detail::TweenKind kind = detail::TweenKind::kDelay;
        uint8_t ease = kLinear;  // an Ease, or kLinear
        uint8_t step = 0;        // the sequence's current step
        uint8_t flags = 0;       // kGone, kPaused, ...

        bool has(uint8_t flag) const { return (flags & flag) != 0; }
        void set(uint8_t flag, bool on) { flags = static_cast<uint8_t>(on ? flags | flag : flags & ~flag); }
    };
    // What a frame writes for a packed action, kept apart from what it only reads so that a frame
    // over a crowd dirties half a line a node: the sequence's own clock and when its current step
    // began, the step's clock, and what a relative step last set.
    struct alignas(kLine / 2) Clocks {
        double clock = 0;
        double boundary = 0;
        double elapsed = 0;
        Vec2 last;
    };
    // What only adding, removing and the object path read: the node's actions in the order they
    // were run. Most nodes run one action at a time; that one is `first`, any further ones are in
    // `more`.
    struct Slots {
        Node* target = nullptr;  // not retained; never touched once the row is gone
        Action* first = nullptr;
        uint32_t count = 0;  // slots in use, empty ones included
        uint32_t live = 0;
        bool holes = false;  // some slots are empty
        std::vector<Slot> more;
    };

  public:
    // The bytes of the table a frame reads for each animated node, and of those the ones it writes.
    static constexpr size_t kRowBytes = sizeof(Row) + sizeof(Clocks);
    static constexpr size_t kWrittenRowBytes = sizeof(Clocks);

  private:
    static constexpr uint32_t kNoRow = UINT32_MAX;

    Row* find(const Node* target);
    const Row* find(const Node* target) const;
    Action* actionAt(size_t row, size_t j) const {
        return j == 0 ? slots_[row].first : slots_[row].more[j - 1].action;
    }
    uint32_t passAt(size_t row, size_t j) const { return j == 0 ? 0 : slots_[row].more[j - 1].addedInPass; }
    void push(size_t row, Action* action);
    void pack(size_t row, Action* action);
    void beginStep(size_t row, const detail::PackedStep& step);
    void dropEmptySlots(size_t row);
    size_t rowFor(Node* target, bool paused);
    void removeSlot(size_t row, size_t index);
    void removeAllFrom(size_t row);
    // Between passes a removal tidies up at once; during a pass (or while a removal is walking
    // the table) it waits for the sweep.
    void settle(size_t row);
    void sweep();
    void sweepIfIdle();
    // A frame of one row: its packed first action, then (or only) its objects.
    void stepPacked(size_t row, double advance);
    bool stepPackedClock(size_t row, double advance);
    bool stepOnward(size_t row, double slice);
    bool updatePacked(size_t row, double before);
    bool updateUnlessStopped(size_t row, double before, bool* stopped);
    static float easedTime(uint8_t ease, float t);
    bool nextPackedStep(size_t row);
    void stepObjects(size_t row, float dt);

    // The rows may move in memory while a step runs (a step may give a new node its first
    // action): they are always reached by their index.
    std::vector<Row> rows_;
    std::vector<Clocks> clocks_;  // beside rows_ (same index)
    std::vector<Slots> slots_;    // beside rows_ (same index)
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
