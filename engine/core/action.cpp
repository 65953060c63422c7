#include "engine/core/action.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "engine/base/block_pool.h"
#include "engine/base/log.h"
#include "engine/core/node.h"

namespace ke {
namespace {

BlockPool& pool() {
    // Never destroyed: actions released during static destruction still come back to it.
    static BlockPool* const kPool = new BlockPool(256);
    return *kPool;
}

}  // namespace

void* ActionMemory::allocate(size_t bytes) {
    return pool().allocate(bytes);
}

void ActionMemory::free(void* p, size_t bytes) {
    pool().free(p, bytes);
}

bool ActionMemory::isPooled() {
    return BlockPool::isPooled();
}

void* Action::operator new(size_t bytes) {
    return ActionMemory::allocate(bytes);
}

void Action::operator delete(void* p, size_t bytes) {
    ActionMemory::free(p, bytes);
}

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

}  // namespace

// A step may stop its own action or others, run new ones, remove its node or replace the scene.
// So while the frame's pass runs no row loses its index: a removed action leaves an empty slot,
// a node that lost its last action is only marked gone, and both are swept away after the pass.
// Actions added during the pass take their first step in the next frame, like an action run from
// a touch or a timer.

void ActionManager::push(size_t index, Action* action) {
    Row& row = rows_[index];
    const uint32_t pass = updating_ ? pass_ : 0;
    if (row.slots == 0) {
        row.first = action;
        row.firstPass = pass;
    } else {
        more_[index].push_back({action, pass});
    }
    ++row.slots;
}

void ActionManager::dropEmptySlots(size_t index) {
    Row& row = rows_[index];
    std::vector<Slot>& more = more_[index];
    size_t kept = 0;
    for (size_t j = 0; j < row.slots; ++j) {
        Action* action = actionAt(index, j);
        if (!action) {
            continue;
        }
        const uint32_t pass = passAt(index, j);
        if (kept == 0) {
            row.first = action;
            row.firstPass = pass;
        } else {
            more[kept - 1] = {action, pass};
        }
        ++kept;
    }
    row.slots = static_cast<uint32_t>(kept);
    if (kept == 0) {
        row.first = nullptr;
        row.firstPass = 0;
    }
    more.resize(kept > 0 ? kept - 1 : 0);
    row.holes = false;
}

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // The engine is going away: the nodes may be gone already, so the actions are let go without
    // a last stop.
    for (size_t i = 0; i < rows_.size(); ++i) {
        for (size_t j = 0; j < rows_[i].slots; ++j) {
            if (Action* action = actionAt(i, j)) {
                action->release();
            }
        }
    }
}

ActionManager::Row* ActionManager::find(const Node* target) {
    return target && target->actionRow_ != kNoRow ? &rows_[target->actionRow_] : nullptr;
}

const ActionManager::Row* ActionManager::find(const Node* target) const {
    return target && target->actionRow_ != kNoRow ? &rows_[target->actionRow_] : nullptr;
}

size_t ActionManager::rowFor(Node* target, bool paused) {
    if (target->actionRow_ != kNoRow) {
        return target->actionRow_;
    }
    sweepIfIdle();
    Row row;
    row.target = target;
    row.paused = paused;
    rows_.push_back(row);
    more_.emplace_back();
    target->actionRow_ = static_cast<uint32_t>(rows_.size() - 1);
    return target->actionRow_;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("actions: running %s ignored", action ? "an action on no node" : "a null action");
        return;
    }
    if (Node* const* running = runningOn_.find(action)) {
        log("actions: an action already running on node '%s' was run again (ignored)", nameOf(*running));
        return;
    }
    const size_t row = rowFor(target, paused);
    action->retain();
    push(row, action);
    ++rows_[row].live;
    runningOn_.insert(action, target);
    action->startWithTarget(target);
}

void ActionManager::removeSlot(size_t index, size_t j) {
    Row& row = rows_[index];
    Action* action = actionAt(index, j);
    (j == 0 ? row.first : more_[index][j - 1].action) = nullptr;
    row.holes = true;
    needsSweep_ = true;
    runningOn_.erase(action);
    if (--row.live == 0) {
        row.target->actionRow_ = kNoRow;
        row.gone = true;
    }
    ++walking_;  // stop() and the action's destructor must not see the rows move
    action->stop();
    if (action == stepping_ && !steppingLetGo_) {
        steppingLetGo_ = true;  // stopped by its own step: let go once the step has returned
    } else {
        action->release();
    }
    --walking_;
}

void ActionManager::removeAllFrom(size_t index) {
    // Re-reads the size: a stop() may run new actions on the same node.
    ++walking_;
    for (size_t j = 0; j < rows_[index].slots && !rows_[index].gone; ++j) {
        if (actionAt(index, j)) {
            removeSlot(index, j);
        }
    }
    --walking_;
}

void ActionManager::settle(size_t index) {
    const Row& row = rows_[index];
    if (walking_ > 0 || row.gone || !row.holes) {
        return;
    }
    dropEmptySlots(index);
}

void ActionManager::removeAction(Action* action) {
    // Found by address alone: a caller may still hold an action that ended and was freed, and
    // asking to stop it again must not read it.
    Node* const* running = runningOn_.find(action);
    if (!running) {
        return;
    }
    const size_t index = (*running)->actionRow_;
    for (size_t j = 0; j < rows_[index].slots; ++j) {
        if (actionAt(index, j) == action) {
            removeSlot(index, j);
            settle(index);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    if (target && target->actionRow_ != kNoRow) {
        const size_t index = target->actionRow_;
        removeAllFrom(index);
        settle(index);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == kNoTag) {
        log("actions: stopping actions of node '%s' by the invalid tag %d ignored", nameOf(target), tag);
        return;
    }
    if (!target || target->actionRow_ == kNoRow) {
        return;
    }
    const size_t index = target->actionRow_;
    for (size_t j = 0; j < rows_[index].slots; ++j) {
        const Action* action = actionAt(index, j);
        if (action && action->getTag() == tag) {
            removeSlot(index, j);
            settle(index);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    const Row* row = tag == kNoTag ? nullptr : find(target);
    if (!row) {
        return nullptr;
    }
    const size_t index = target->actionRow_;
    for (size_t j = 0; j < row->slots; ++j) {
        Action* action = actionAt(index, j);
        if (action && action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Row* row = find(target);
    return row ? row->live : 0;
}

void ActionManager::pauseTarget(Node* target) {
    if (Row* row = find(target)) {
        row->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    if (Row* row = find(target)) {
        row->paused = false;
    }
}

void ActionManager::removeAllActions() {
    // Re-reads the size: a stop() may run new actions.
    ++walking_;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (!rows_[i].gone) {
            removeAllFrom(i);
        }
    }
    --walking_;
    sweepIfIdle();
}

// A crowd's rows are stepped far faster than memory answers, so each row's memory is asked for
// this many rows before its turn: its node and the lines around its first action. Action memory
// keeps a sprite's actions together, made inner actions first (a sequence's steps before the
// sequence, its list of steps right after it), so the lines just below and above the action hold
// the rest of what its step reads. Fetching is only a hint: a line that holds something else
// costs a little bandwidth and nothing more.
void ActionManager::fetchAhead(const Row& row) {
    constexpr int kLine = 64;
    __builtin_prefetch(row.target);
    const char* action = reinterpret_cast<const char*>(row.first);
    if (!action) {
        return;
    }
    __builtin_prefetch(action - 4 * kLine);
    __builtin_prefetch(action - 3 * kLine);
    __builtin_prefetch(action - 2 * kLine);
    __builtin_prefetch(action - kLine);
    __builtin_prefetch(action);
    __builtin_prefetch(action + kLine);
}

void ActionManager::update(float dt) {
    if (updating_) {
        log("actions: a frame of actions was asked for from inside an action step (ignored)");
        return;
    }
    updating_ = true;
    ++walking_;
    if (++pass_ == 0) {
        pass_ = 1;  // 0 marks actions added between passes
    }
    const size_t count = rows_.size();  // nodes that get their first action now wait a frame
    for (size_t i = 0; i < count; ++i) {
        if (i + kFetchAhead < count) {
            fetchAhead(rows_[i + kFetchAhead]);
        }
        if (rows_[i].gone || rows_[i].paused) {
            continue;
        }
        // A step may remove the node from its parent: it stays alive until its steps returned.
        Node* target = rows_[i].target;
        target->retain();
        // The node may leave the stage (pause) or lose its actions in the middle of its steps.
        for (size_t j = 0; j < rows_[i].slots && !rows_[i].paused && !rows_[i].gone; ++j) {
            Action* action = actionAt(i, j);
            if (!action || passAt(i, j) == pass_) {
                continue;
            }
            // The slot's reference keeps the action alive through its step; a step that stops
            // it has that reference let go only once it has returned.
            stepping_ = action;
            action->step(dt);
            stepping_ = nullptr;
            if (steppingLetGo_) {
                steppingLetGo_ = false;
                action->release();
            } else if (actionAt(i, j) == action && action->isDone()) {
                removeSlot(i, j);
            }
        }
        target->release();
    }
    --walking_;
    updating_ = false;
    sweepIfIdle();
}

void ActionManager::sweepIfIdle() {
    if (walking_ == 0 && needsSweep_) {
        sweep();
    }
}

void ActionManager::sweep() {
    needsSweep_ = false;
    size_t kept = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        if (row.gone) {
            continue;
        }
        if (row.holes) {
            dropEmptySlots(i);
        }
        if (kept != i) {
            rows_[kept] = row;
            more_[kept] = std::move(more_[i]);
            rows_[kept].target->actionRow_ = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    rows_.resize(kept);
    more_.resize(kept);
}

}  // namespace ke
