/*
 * Keeps a tree of reference-counted nodes and carries stage changes, coordinates, opacity and
 * drawing through it. A parent owns one reference to each child while the child points back
 * without owning, so attaching and detaching always change the list, the back pointer and the
 * count together. Child order is repaired lazily: changes only mark the list dirty, and the next
 * ordered read sorts it. Hooks and visitors may edit the tree while it is being walked, so those
 * walks run over retained copies and check each child's parent again before using it. Actions,
 * timers and listeners live in the director's services, keyed by node, and have to be dropped
 * there before a node dies.
 */
#include "engine/core/node.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/base/block_pool.h"
#include "engine/base/log.h"
#include "engine/base/slot_pool.h"
#include "engine/core/action.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/name_pattern.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"

namespace ke {
namespace {

// Every child ever added gets the next number: siblings of one z-order are drawn in the order
// they arrived.
uint64_t gNextArrival = 0;

// Opacity of a child under a parent's displayed opacity, rounded to the nearest step.
uint8_t combineOpacity(uint8_t own, uint8_t parent) {
    // Adding 127 before the division rounds instead of truncating: 200 under 200 is 40127 / 255 =
    // 157, where plain division would give 156. A parent at 255 leaves the child's value
    // unchanged.
    return static_cast<uint8_t>((static_cast<unsigned>(own) * parent + 127) / 255);
}

// Conversions between spaces go through a whole chain of ancestors; doing the chain in double
// keeps a point that goes out to the world and back where it was.
struct Affine64 {
    // A point maps as x' = a*x + c*y + tx and y' = b*x + d*y + ty; the defaults are the identity.
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine64 of(const AffineTransform& t) { return {t.a, t.b, t.c, t.d, t.tx, t.ty}; }
    // The right operand is applied first, so parent * child takes a point from the child's space
    // out through the parent's.
    Affine64 operator*(const Affine64& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine64 inverse() const {
        const double det = a * d - b * c;
        // A flattened transform, such as that of a node at scale 0, has no inverse. The identity
        // comes back instead of a division by zero, so points then pass through unchanged.
        if (det == 0) {
            return {};
        }
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The translation is undone in the inverted axes: with scale 2 and tx 10, local 10 maps to
        // 30, and the inverse (scale 0.5, tx -5) brings 30 back to 10.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    Vec2 apply(Vec2 p) const {
        return {static_cast<float>(a * p.x + c * p.y + tx), static_cast<float>(b * p.x + d * p.y + ty)};
    }
    AffineTransform toFloat() const {
        return {static_cast<float>(a), static_cast<float>(b),  static_cast<float>(c),
                static_cast<float>(d), static_cast<float>(tx), static_cast<float>(ty)};
    }
};

// One search over a subtree. It holds references to the pattern and the visitor, so both must
// outlive it; findDescendants keeps them alive for the length of the call.
class NameSearch {
  public:
    NameSearch(const NamePattern& expression, bool everyDepth, const std::function<bool(Node*)>& visit)
        : expression_(expression), everyDepth_(everyDepth), visit_(visit) {}

    // Walks the children each parent has when the walk reaches it, held in one shared buffer, so
    // that a visit that takes nodes out of the tree (its own included) or reorders them neither
    // skips a sibling nor frees a node under the walk. A node that a visit took away before the
    // walk reached it is passed over, and so is the subtree of a node its own visit took away;
    // children added to a parent the walk has already reached are not walked.
    bool walk(const Node* parent) {
        const std::vector<Node*>& children = parent->getChildren();
        // This level owns the range [begin, end) of the buffer, and deeper levels append behind
        // it. Indices are used because an append may reallocate the buffer and would invalidate
        // iterators.
        const size_t begin = pending_.size();
        pending_.insert(pending_.end(), children.begin(), children.end());
        const size_t end = pending_.size();
        bool stopped = false;
        for (size_t i = begin; i < end && !stopped; ++i) {
            // The raw pointer stays good through the visit and the recursion, because the entry in
            // pending_ holds its reference until this level is trimmed.
            Node* child = pending_[i].get();
            if (child->getParent() != parent) {
                continue;
            }
            // A match whose visit returns false falls through to the next branch, so the
            // descendants of a matching node are searched as well.
            if (expression_.matches(child->getName()) && visit_(child)) {
                stopped = true;
            } else if (everyDepth_ && child->getParent() == parent) {
                stopped = walk(child);
            }
        }
        // Drops this level's references and leaves the caller's range as it was. A node that a
        // visit removed may be destroyed here.
        pending_.resize(begin);
        return stopped;
    }

  private:
    const NamePattern& expression_;
    const bool everyDepth_;
    const std::function<bool(Node*)>& visit_;
    std::vector<RefPtr<Node>> pending_;
};

// A misplaced addChild would corrupt the tree (two parents, a cycle); it is turned away with a line.
bool canAdopt(const Node* parent, const Node* child) {
    if (!child) {
        log("node '%s': addChild of a null node ignored", parent->getName().c_str());
        return false;
    }
    if (child->getParent()) {
        log("node '%s': addChild of '%s', which already has a parent, ignored", parent->getName().c_str(),
            child->getName().c_str());
        return false;
    }
    // The walk starts at the parent itself, so adding a node to itself is caught too. The child
    // has no parent at this point, so it can close a cycle only by being the root of this very
    // tree.
    for (const Node* n = parent; n; n = n->getParent()) {
        if (n == child) {
            log("node '%s': addChild of '%s', itself or one of its ancestors, ignored",
                parent->getName().c_str(), child->getName().c_str());
            return false;
        }
    }
    return true;
}

// Snapshot for loops that call hooks: the list may change and nodes may be released meanwhile, yet
// each entry stays alive until the copy goes.
std::vector<RefPtr<Node>> retainedCopy(const std::vector<Node*>& nodes) {
    return {nodes.begin(), nodes.end()};
}

}  // namespace

namespace {

BlockPool& nodeMemory() {
    // Never destroyed: nodes released during static destruction still come back to it.
    static BlockPool* const kPool = new BlockPool(512);
    return *kPool;
}

SlotPool<Vec2>& positions() {
    // Never destroyed, as the nodes' own memory.
    static SlotPool<Vec2>* const kPool = new SlotPool<Vec2>();
    return *kPool;
}

}  // namespace

void* Node::operator new(size_t bytes) {
    return nodeMemory().allocate(bytes);
}

// The destructor is virtual, so bytes is the size of the object's real type, the same size
// operator new was given, even when a derived node is deleted through a base pointer.
void Node::operator delete(void* p, size_t bytes) {
    nodeMemory().free(p, bytes);
}

// A slot may have belonged to an earlier node, so the value is reset before use. The index is kept
// because the slot is given back by index, not by pointer.
Node::Place::Place() {
    const SlotPool<Vec2>::Slot slot = positions().take();
    value = slot.value;
    index = slot.index;
    *value = Vec2();
}

Node::Place::~Place() {
    positions().give(index);
}

Node::Node() = default;

Node* Node::create() {
    return makeAutoreleased<Node>();
}

Node::~Node() {
    // A node can go without cleanup (removed with cleanup off, then dropped): nothing may keep
    // pointing at it.
    Director& director = Director::get();
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getScheduler().unscheduleAll(this);
    director.getEventDispatcher().removeListenersForNode(this);
    // The back pointer is cleared before the release: a child that someone else still holds lives
    // on as a root and must not point at a dead parent. No leaving hook or cleanup is called on
    // the children here.
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
}

// --- transform

void Node::setAnchorPoint(const Vec2& anchor) {
    anchorPoint_ = anchor;
}

// A 40 by 20 node with anchor (0.5, 0.5) gives (20, 10).
Vec2 Node::getAnchorPointInPoints() const {
    return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
}

void Node::setContentSize(const Size& size) {
    contentSize_ = size;
}

float Node::getScale() const {
    if (scaleX_ != scaleY_) {
        log("node '%s': getScale of a node scaled %g by %g; using the x scale", name_.c_str(), scaleX_,
            scaleY_);
    }
    return scaleX_;
}

void Node::setScale(float scale) {
    scaleX_ = scale;
    scaleY_ = scale;
}

void Node::setScaleX(float sx) {
    scaleX_ = sx;
}

void Node::setScaleY(float sy) {
    scaleY_ = sy;
}

// Climbs the ancestors on each call. The result agrees with what visit computes on the way down
// when the walk starts from the root with 255, since both round at the same levels.
uint8_t Node::getDisplayedOpacity() const {
    return parent_ ? combineOpacity(opacity_, parent_->opacityForChildren()) : opacity_;
}

// Take a parent at 128 under a root at 128: if it cascades it hands down (16384 + 127) / 255 = 64;
// if it does not, its children get the root's 128.
uint8_t Node::opacityForChildren() const {
    const uint8_t above = parent_ ? parent_->opacityForChildren() : 255;
    return cascadesOpacity() ? combineOpacity(opacity_, above) : above;
}

// --- children

void Node::setLocalZOrder(int z) {
    if (z == localZOrder_) {
        return;
    }
    localZOrder_ = z;
    // The order belongs to the parent's list, so the parent is marked. The arrival number stays,
    // and ties at the new z-order are still settled by when the child was added.
    if (parent_) {
        parent_->childrenDirty_ = true;
    }
}

void Node::addChild(Node* child) {
    // Keeps the z-order the child already has. The null test comes first because the argument is
    // evaluated before canAdopt can turn a null child away.
    addChild(child, child ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    if (canAdopt(this, child)) {
        insertChild(child, localZOrder);
    }
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // The check precedes setTag so that a refused child keeps its old tag; the overload taking a
    // name works the same way.
    if (canAdopt(this, child)) {
        child->setTag(tag);
        insertChild(child, localZOrder);
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (canAdopt(this, child)) {
        child->setName(name);
        insertChild(child, localZOrder);
    }
}

// Expects a child that passed canAdopt. The retain is paired with the release in detachChild,
// removeAllChildren or the destructor.
void Node::insertChild(Node* child, int localZOrder) {
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    // Adding a node again gives it a new number, so it is drawn after siblings of equal z-order
    // that were already there.
    child->arrivalOrder_ = ++gNextArrival;
    children_.push_back(child);
    childrenDirty_ = true;
    // The links are complete before any hook runs, so onEnterStage can already reach its parent
    // and scene. Under a parent that is off the stage nothing is called; the child enters when the
    // parent does.
    if (running_) {
        child->onEnterStage();
        // Before the parent's own entrance the child gets it together with the parent.
        if (entranceFinished_ && child->parent_ == this && child->running_ && !child->entranceFinished_) {
            child->onEntranceFinished();
        }
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    const auto it = child ? std::find(children_.begin(), children_.end(), child) : children_.end();
    if (it == children_.end()) {
        log("node '%s': removeChild of '%s', which is not its child, ignored", name_.c_str(),
            child ? child->name_.c_str() : "(null)");
        return;
    }
    detachChild(static_cast<size_t>(it - children_.begin()), cleanup);
}

// Leaving comes before cleanup, and both come before unlinking, so the hooks still see the parent
// and scene they are leaving.
void Node::detachChild(size_t index, bool cleanup) {
    // Leaving hooks may change the tree; keep the child alive and find it again afterwards.
    const RefPtr<Node> child = children_[index];
    if (child->running_) {
        child->onLeaveStage();
    }
    if (cleanup) {
        child->cleanup();
    }
    const auto it = std::find(children_.begin(), children_.end(), child.get());
    if (it == children_.end()) {
        return;  // a leaving hook took it away already
    }
    // Erasing keeps the remaining order, so a sorted list stays sorted and needs no dirty mark.
    children_.erase(it);
    child->parent_ = nullptr;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (!child) {
        log("node '%s': removeChildByTag(%d): no such child", name_.c_str(), tag);
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    Node* child = getChildByName(name);
    if (!child) {
        log("node '%s': removeChildByName('%s'): no such child", name_.c_str(), name.c_str());
        return;
    }
    removeChild(child, cleanup);
}

// Runs in two passes: hooks for every child present at the start, then one sweep that unlinks
// them, which avoids a search and an erase per child.
void Node::removeAllChildren(bool cleanup) {
    const std::vector<RefPtr<Node>> leaving = retainedCopy(children_);
    for (const RefPtr<Node>& child : leaving) {
        // An earlier sibling's hook may have detached this child or moved it to another parent; it
        // is then no longer this node's to take off the stage.
        if (child->parent_ != this) {
            continue;
        }
        if (child->running_) {
            child->onLeaveStage();
        }
        if (cleanup) {
            child->cleanup();
        }
    }
    // Children added by a leaving hook stay.
    std::vector<const Node*> sorted;
    sorted.reserve(leaving.size());
    for (const RefPtr<Node>& child : leaving) {
        sorted.push_back(child.get());
    }
    // std::less gives a total order over unrelated pointers, which the built-in < does not
    // promise. The binary search below must use the same order.
    std::sort(sorted.begin(), sorted.end(), std::less<const Node*>());
    std::vector<Node*> gone;
    std::erase_if(children_, [&](Node* child) {
        const bool wasThere =
            std::binary_search(sorted.begin(), sorted.end(), child, std::less<const Node*>());
        if (wasThere) {
            // Collected inside the predicate because the erase overwrites the removed entries.
            // Only children still in the list get here, so one that a hook already took away is
            // not released twice.
            gone.push_back(child);
        }
        return wasThere;
    });
    for (Node* child : gone) {
        child->parent_ = nullptr;
        child->release();
    }
}

// The parent's reference may be the last one, so the node can be destroyed by this call; a caller
// that goes on using it must hold a reference of its own.
void Node::removeFromParent(bool cleanup) {
    if (parent_) {
        parent_->removeChild(this, cleanup);
    }
}

Node* Node::getChildByTag(int tag) const {
    // Every untagged node carries kInvalidTag: asking for it would pick one of them at random.
    if (tag == kInvalidTag) {
        return nullptr;
    }
    // Looks at direct children only. When several share the tag, the first in drawing order wins;
    // getChildByName settles duplicate names the same way.
    for (Node* child : getChildren()) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : getChildren()) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

// Returns the live list, not a copy: adding, removing or a later sort changes it under the caller.
// Loops that run hooks copy it first.
const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) {
        return;
    }
    // Arrival numbers are unique, so no two children compare equal and the unstable std::sort
    // still gives one fixed order.
    std::sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        return l->localZOrder_ != r->localZOrder_ ? l->localZOrder_ < r->localZOrder_
                                                  : l->arrivalOrder_ < r->arrivalOrder_;
    });
    childrenDirty_ = false;
}

// The search starts at the node itself, so a scene returns itself.
Scene* Node::getScene() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (auto* scene = dynamic_cast<const Scene*>(n)) {
            return const_cast<Scene*>(scene);
        }
    }
    return nullptr;
}

bool Node::findDescendants(const std::string& pattern, const std::function<bool(Node*)>& visit) const {
    // "//btn.*" searches every depth for "btn.*", while "btn.*" alone looks at the direct
    // children.
    const bool everyDepth = pattern.starts_with("//");
    const std::string namePart = everyDepth ? pattern.substr(2) : pattern;
    // This shared pointer keeps the compiled pattern alive while the search refers to it.
    const std::shared_ptr<const NamePattern> expression = compiledNamePattern(namePart);
    if (!expression) {
        log("node '%s': bad name pattern '%s'", name_.c_str(), pattern.c_str());
        return false;
    }
    if (!visit) {
        return false;
    }
    NameSearch search(*expression, everyDepth, visit);
    return search.walk(this);
}

// --- spaces

AffineTransform Node::getNodeToParentTransform() const {
    // translate(position) * rotate(clockwise) * scale * translate(-anchor in points)
    float cs = 1, sn = 0;
    if (rotation_ != 0) {
        const double r = rotation_ * M_PI / 180.0;
        cs = static_cast<float>(std::cos(r));
        sn = static_cast<float>(std::sin(r));
    }
    const Vec2 anchor = getAnchorPointInPoints();
    AffineTransform t;
    t.a = cs * scaleX_;
    t.b = -sn * scaleX_;
    t.c = sn * scaleY_;
    t.d = cs * scaleY_;
    // Chosen so that the anchor lands exactly on the position. For a 40 by 20 node with anchor
    // (0.5, 0.5), unscaled and unturned at (100, 50), tx is 80 and ty is 40: the corner maps to
    // (80, 40) and the anchor (20, 10) to (100, 50).
    t.tx = position_.value->x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = position_.value->y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::getParentToNodeTransform() const {
    return Affine64::of(getNodeToParentTransform()).inverse().toFloat();
}

namespace {
Affine64 nodeToWorld64(const Node* node) {
    Affine64 t = Affine64::of(node->getNodeToParentTransform());
    for (const Node* p = node->getParent(); p; p = p->getParent()) {
        // Each ancestor goes on the left, since its transform applies after everything below it.
        t = Affine64::of(p->getNodeToParentTransform()) * t;
    }
    return t;
}
}  // namespace

AffineTransform Node::getNodeToWorldTransform() const {
    return nodeToWorld64(this).toFloat();
}

AffineTransform Node::getWorldToNodeTransform() const {
    // The whole chain is multiplied first and inverted once, and rounding to float comes last.
    return nodeToWorld64(this).inverse().toFloat();
}

Vec2 Node::convertToWorldSpace(const Vec2& local) const {
    return nodeToWorld64(this).apply(local);
}

Vec2 Node::convertToNodeSpace(const Vec2& world) const {
    return nodeToWorld64(this).inverse().apply(world);
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& local) const {
    // With a 40 by 20 node anchored at its middle, local (0, 0) here means (20, 10) from the
    // corner.
    return convertToWorldSpace(local + getAnchorPointInPoints());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& world) const {
    return convertToNodeSpace(world) - getAnchorPointInPoints();
}

Rect Node::getBoundingBox() const {
    // Covers this node's own content rectangle; children reaching beyond it do not widen the box.
    return getNodeToParentTransform().applyToRect({0, 0, contentSize_.width, contentSize_.height});
}

// --- stage life cycle

void Node::onEnterStage() {
    // Set before the children are entered: a child that a hook adds meanwhile is entered by
    // insertChild, and the running test below keeps it from entering twice.
    running_ = true;
    entranceFinished_ = false;
    Director::get().getActionManager().resumeTarget(this);
    for (const RefPtr<Node>& child : retainedCopy(getChildren())) {
        if (child->parent_ == this && !child->running_) {
            child->onEnterStage();
        }
    }
}

void Node::onEntranceFinished() {
    // Set first, so that a child added during the loop gets its entrance from insertChild; the
    // test on the child's own flag keeps that to one per stay.
    entranceFinished_ = true;
    for (const RefPtr<Node>& child : retainedCopy(getChildren())) {
        if (child->parent_ == this && child->running_ && !child->entranceFinished_) {
            child->onEntranceFinished();
        }
    }
}

void Node::onLeaveStage() {
    for (const RefPtr<Node>& child : retainedCopy(getChildren())) {
        if (child->parent_ == this && child->running_) {
            child->onLeaveStage();
        }
    }
    // Cleared after the children have left, so their leaving hooks still find this node running.
    running_ = false;
    entranceFinished_ = false;
    Director::get().getActionManager().pauseTarget(this);
}

// Leaves the tree and the running flag untouched, and reaches children whether or not they are on
// the stage.
void Node::cleanup() {
    Director& director = Director::get();
    director.getActionManager().removeAllActionsFromTarget(this);
    director.getScheduler().unscheduleAll(this);
    director.getEventDispatcher().removeListenersForNode(this);
    for (const RefPtr<Node>& child : retainedCopy(children_)) {
        child->cleanup();
    }
}

// --- actions

Action* Node::runAction(Action* action) {
    if (!action) {
        log("node '%s': runAction of a null action ignored", name_.c_str());
        return nullptr;
    }
    // An action given to a node off the stage is added paused; onEnterStage resumes it.
    Director::get().getActionManager().addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    Director::get().getActionManager().removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    if (action) {
        Director::get().getActionManager().removeAction(action);
    }
}

void Node::stopActionByTag(int tag) {
    Director::get().getActionManager().removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::get().getActionManager().getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return Director::get().getActionManager().getNumberOfRunningActionsInTarget(this);
}

// --- scheduling

void Node::scheduleUpdate() {
    Director::get().getScheduler().scheduleUpdate(this);
}

void Node::unscheduleUpdate() {
    Director::get().getScheduler().unscheduleUpdate(this);
}

void Node::update(float dt) {
    (void)dt;
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    // Repeat -1 runs without end, and no extra delay is added.
    schedule(std::move(callback), interval, -1, 0, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, int repeat, float delay,
                    const std::string& key) {
    Director::get().getScheduler().schedule(this, std::move(callback), interval, repeat, delay, key);
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    // Repeat 0 means a single call, after the delay.
    schedule(std::move(callback), 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    Director::get().getScheduler().unschedule(this, key);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::get().getScheduler().isScheduled(this, key);
}

void Node::unscheduleAllCallbacks() {
    Director::get().getScheduler().unscheduleAll(this);
}

// --- drawing

void Node::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    (void)renderer;
    (void)world;
    (void)opacity;
}

// The world transform and opacity come down as arguments, so drawing does not climb the ancestors
// for each node. A hidden node returns at once and hides its whole subtree.
void Node::visit(Renderer& renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) {
    if (!visible_) {
        return;
    }
    const AffineTransform world = parentWorld * getNodeToParentTransform();
    const uint8_t opacity = combineOpacity(opacity_, parentOpacity);
    // A node that does not cascade passes on what it received: at 128 under 255 it draws itself at
    // 128 and its children still get 255.
    const uint8_t childOpacity = cascadesOpacity() ? opacity : parentOpacity;
    sortChildrenIfNeeded();
    size_t i = 0;
    // Children with a negative z-order are drawn behind this node, and the rest over it. The
    // second loop goes on from the same index, which relies on the list having just been sorted.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i) {
        children_[i]->visit(renderer, world, childOpacity);
    }
    draw(renderer, world, opacity);
    for (; i < children_.size(); ++i) {
        children_[i]->visit(renderer, world, childOpacity);
    }
}

}  // namespace ke
