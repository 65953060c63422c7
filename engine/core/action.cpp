#include "engine/core/action.h"

#include <unordered_map>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/node.h"

namespace ke {

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

namespace {

constexpr int kNoTag = -1;

const char* nameOf(const Node* node) {
    return node ? node->getName().c_str() : "";
}

// The running actions, grouped by node in the order the nodes got their first action.
//
// A step may stop its own action or others, run new ones, remove its node or replace the scene.
// So while the frame's pass runs nothing moves in memory: a removed action leaves an empty slot,
// a node that lost its last action is only marked gone, and both are swept away after the pass.
// Actions added during the pass take their first step in the next frame, like an action run from
// a touch or a timer.
class ActionTable final : public ActionManager {
  public:
    ~ActionTable() override;

    void addAction(Action* action, Node* target, bool paused) override;
    void removeAction(Action* action) override;
    void removeAllActionsFromTarget(Node* target) override;
    void removeActionByTag(int tag, Node* target) override;
    Action* getActionByTag(int tag, const Node* target) const override;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const override;
    void pauseTarget(Node* target) override;
    void resumeTarget(Node* target) override;
    void removeAllActions() override;
    void update(float dt) override;

  private:
    struct Slot {
        Action* action = nullptr;  // retained; null once removed
        uint64_t addedInPass = 0;  // the pass it was added in (0: between passes)
    };
    struct Entry {
        Node* target = nullptr;  // not retained; never touched once the entry is gone
        std::vector<Slot> slots;
        size_t live = 0;
        bool paused = false;
        bool gone = false;   // no action left: no longer found by its node
        bool holes = false;  // some slots are empty
    };

    Entry* find(const Node* target) const;
    Entry* entryFor(Node* target, bool paused);
    void removeSlot(Entry* entry, size_t index);
    void removeAllFrom(Entry* entry);
    // Between passes a removal tidies up at once; during a pass (or while a removal is walking
    // the table) it waits for the sweep.
    void settle(Entry* entry);
    void sweep();
    void sweepIfIdle();

    std::vector<Entry*> entries_;
    std::unordered_map<const Node*, Entry*> byTarget_;
    std::vector<Entry*> spare_;  // emptied entries kept with their slot storage
    uint64_t pass_ = 0;
    bool updating_ = false;
    int walking_ = 0;  // passes and removals in progress: nothing may move in memory
    bool needsSweep_ = false;
};

ActionTable::~ActionTable() {
    // The engine is going away: the nodes may be gone already, so the actions are let go without
    // a last stop.
    for (Entry* entry : entries_) {
        for (const Slot& slot : entry->slots) {
            if (slot.action) {
                slot.action->release();
            }
        }
        delete entry;
    }
    for (Entry* entry : spare_) {
        delete entry;
    }
}

ActionTable::Entry* ActionTable::find(const Node* target) const {
    const auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

ActionTable::Entry* ActionTable::entryFor(Node* target, bool paused) {
    if (Entry* entry = find(target)) {
        return entry;
    }
    sweepIfIdle();
    Entry* entry = nullptr;
    if (spare_.empty()) {
        entry = new Entry();
    } else {
        entry = spare_.back();
        spare_.pop_back();
    }
    entry->target = target;
    entry->paused = paused;
    entries_.push_back(entry);
    byTarget_.emplace(target, entry);
    return entry;
}

void ActionTable::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("actions: running %s ignored", action ? "an action on no node" : "a null action");
        return;
    }
    if (Entry* running = find(action->getTarget())) {
        for (const Slot& slot : running->slots) {
            if (slot.action == action) {
                log("actions: an action already running on node '%s' was run again (ignored)",
                    nameOf(action->getTarget()));
                return;
            }
        }
    }
    Entry* entry = entryFor(target, paused);
    action->retain();
    entry->slots.push_back({action, updating_ ? pass_ : 0});
    ++entry->live;
    action->startWithTarget(target);
}

void ActionTable::removeSlot(Entry* entry, size_t index) {
    Action* action = entry->slots[index].action;
    entry->slots[index].action = nullptr;
    entry->holes = true;
    needsSweep_ = true;
    if (--entry->live == 0) {
        const auto it = byTarget_.find(entry->target);
        if (it != byTarget_.end() && it->second == entry) {
            byTarget_.erase(it);
        }
        entry->gone = true;
    }
    ++walking_;  // stop() and the action's destructor must not see the table move
    action->stop();
    action->release();
    --walking_;
}

void ActionTable::removeAllFrom(Entry* entry) {
    // Re-reads the size: a stop() may run new actions on the same node.
    ++walking_;
    for (size_t i = 0; i < entry->slots.size() && !entry->gone; ++i) {
        if (entry->slots[i].action) {
            removeSlot(entry, i);
        }
    }
    --walking_;
}

void ActionTable::settle(Entry* entry) {
    if (walking_ > 0 || entry->gone || !entry->holes) {
        return;
    }
    std::erase_if(entry->slots, [](const Slot& slot) { return slot.action == nullptr; });
    entry->holes = false;
}

void ActionTable::removeAction(Action* action) {
    if (!action) {
        return;
    }
    // Found by address alone: a caller may still hold an action that ended and was freed, and
    // asking to stop it again must not read it.
    for (Entry* entry : entries_) {
        if (entry->gone) {
            continue;
        }
        for (size_t i = 0; i < entry->slots.size(); ++i) {
            if (entry->slots[i].action == action) {
                removeSlot(entry, i);
                settle(entry);
                return;
            }
        }
    }
}

void ActionTable::removeAllActionsFromTarget(Node* target) {
    if (Entry* entry = find(target)) {
        removeAllFrom(entry);
        settle(entry);
    }
}

void ActionTable::removeActionByTag(int tag, Node* target) {
    if (tag == kNoTag) {
        log("actions: stopping actions of node '%s' by the invalid tag %d ignored", nameOf(target), tag);
        return;
    }
    Entry* entry = find(target);
    if (!entry) {
        return;
    }
    for (size_t i = 0; i < entry->slots.size(); ++i) {
        if (entry->slots[i].action && entry->slots[i].action->getTag() == tag) {
            removeSlot(entry, i);
            settle(entry);
            return;
        }
    }
}

Action* ActionTable::getActionByTag(int tag, const Node* target) const {
    const Entry* entry = tag == kNoTag ? nullptr : find(target);
    if (!entry) {
        return nullptr;
    }
    for (const Slot& slot : entry->slots) {
        if (slot.action && slot.action->getTag() == tag) {
            return slot.action;
        }
    }
    return nullptr;
}

size_t ActionTable::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* entry = find(target);
    return entry ? entry->live : 0;
}

void ActionTable::pauseTarget(Node* target) {
    if (Entry* entry = find(target)) {
        entry->paused = true;
    }
}

void ActionTable::resumeTarget(Node* target) {
    if (Entry* entry = find(target)) {
        entry->paused = false;
    }
}

void ActionTable::removeAllActions() {
    // Re-reads the size: a stop() may run new actions.
    ++walking_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i]->gone) {
            removeAllFrom(entries_[i]);
        }
    }
    --walking_;
    sweepIfIdle();
}

void ActionTable::update(float dt) {
    if (updating_) {
        log("actions: a frame of actions was asked for from inside an action step (ignored)");
        return;
    }
    updating_ = true;
    ++walking_;
    ++pass_;
    const size_t count = entries_.size();  // nodes that get their first action now wait a frame
    for (size_t i = 0; i < count; ++i) {
        Entry* entry = entries_[i];
        if (entry->gone || entry->paused) {
            continue;
        }
        // A step may remove the node from its parent: it stays alive until its steps returned.
        Node* target = entry->target;
        target->retain();
        // The node may leave the stage (pause) or lose its actions in the middle of its steps.
        for (size_t j = 0; j < entry->slots.size() && !entry->paused && !entry->gone; ++j) {
            const Slot slot = entry->slots[j];
            if (!slot.action || slot.addedInPass == pass_) {
                continue;
            }
            Action* action = slot.action;
            action->retain();
            action->step(dt);
            if (entry->slots[j].action == action && action->isDone()) {
                removeSlot(entry, j);
            }
            action->release();
        }
        target->release();
    }
    --walking_;
    updating_ = false;
    sweepIfIdle();
}

void ActionTable::sweepIfIdle() {
    if (walking_ == 0 && needsSweep_) {
        sweep();
    }
}

void ActionTable::sweep() {
    needsSweep_ = false;
    size_t kept = 0;
    for (Entry* entry : entries_) {
        if (entry->gone) {
            entry->slots.clear();
            entry->live = 0;
            entry->gone = false;
            entry->holes = false;
            entry->target = nullptr;
            spare_.push_back(entry);
            continue;
        }
        if (entry->holes) {
            std::erase_if(entry->slots, [](const Slot& slot) { return slot.action == nullptr; });
            entry->holes = false;
        }
        entries_[kept++] = entry;
    }
    entries_.resize(kept);
}

}  // namespace

std::unique_ptr<ActionManager> makeActionManager() {
    return std::make_unique<ActionTable>();
}

}  // namespace ke
