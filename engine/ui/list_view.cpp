/*
 * Shows items in a column or row inside a clipped view and scrolls by sliding the container that
 * holds them. Changes to the items, size, spacing or direction run refreshLayout, which ends in
 * applyScroll, the one place that limits the scroll distance and positions the container. Touches
 * on the list itself and those passed on by widgets in items meet in the same press, drag and
 * release steps, where a press ends either as a selection or as a drag. Listeners run in the
 * middle of these steps and may change the list, so state is settled before they are called.
 */
#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/events.h"
#include "engine/ui/widgets.h"

namespace ke {
namespace {

const char* const kScrollKey = "ke.list.scrollToItem";

Rect worldBoxOf(const Node* node) {
    const Size& size = node->getContentSize();
    return node->getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
}

// Moves node so that its box in its parent's space starts at origin, whatever its anchor, scale
// or rotation.
void placeBox(Node* node, const Vec2& origin) {
    const Rect box = node->getBoundingBox();
    // Shifting by the difference avoids working out the anchor: a box at (30, 10) wanted at (0,
    // 50) moves the position by (-30, 40).
    node->setPosition(node->getPosition() + (origin - box.origin));
}

}  // namespace

ListView* ListView::create() {
    return makeAutoreleased<ListView>();
}

bool ListView::init() {
    if (!Layout::init()) {
        return false;
    }
    setClippingEnabled(true);
    setTouchEnabled(true);
    // The container has to exist before refreshLayout, which sizes and positions it.
    container_ = Node::create();
    container_->setName("ke.list.container");
    addChild(container_);
    refreshLayout();
    return true;
}

ListView::~ListView() = default;

std::vector<Node*> ListView::getItems() const {
    std::vector<Node*> items;
    items.reserve(items_.size());
    for (const RefPtr<Node>& item : items_) {
        items.push_back(item.get());
    }
    return items;
}

void ListView::setDirection(ListDirection direction) {
    direction_ = direction;
    // The old distance was measured along the other axis, so the list returns to its start.
    scrolled_ = 0;
    refreshLayout();
}

void ListView::setItemSpacing(float spacing) {
    // An infinite spacing would spread into the content length and the item positions; it counts
    // as 0, as does a negative one.
    spacing_ = std::isfinite(spacing) ? std::max(0.0f, spacing) : 0.0f;
    refreshLayout();
}

void ListView::setContentSize(const Size& size) {
    Layout::setContentSize(size);
    // A size set before init has made the container is only stored; init lays it out later.
    if (container_) {
        refreshLayout();
    }
}

// --- items

void ListView::pushBackCustomItem(Node* item) {
    insertCustomItem(item, items_.size());
}

void ListView::insertCustomItem(Node* item, size_t index) {
    if (!item || item->getParent()) {
        log("list view '%s': an item that is null or already has a parent cannot be added",
            getName().c_str());
        return;
    }
    if (index > items_.size()) {
        log("list view '%s': insert at %zu past the end of %zu items ignored", getName().c_str(), index,
            items_.size());
        return;
    }
    // The order of items_ decides the layout; the container is given the child without its index.
    items_.insert(items_.begin() + static_cast<ptrdiff_t>(index), RefPtr<Node>(item));
    // Keeps the selection on the same item: with 2 selected, an insert at 1 makes it 3 and an
    // insert at 3 leaves it. No selection (-1) is never shifted.
    if (selectedIndex_ >= static_cast<int>(index)) {
        ++selectedIndex_;
    }
    container_->addChild(item);
    refreshLayout();
}

void ListView::removeItem(size_t index) {
    if (index >= items_.size()) {
        log("list view '%s': remove at %zu out of range (%zu items) ignored", getName().c_str(), index,
            items_.size());
        return;
    }
    // This reference keeps the item alive between leaving items_ and leaving the container.
    RefPtr<Node> item = std::move(items_[index]);
    items_.erase(items_.begin() + static_cast<ptrdiff_t>(index));
    if (selectedIndex_ == static_cast<int>(index)) {
        selectedIndex_ = -1;
    } else if (selectedIndex_ > static_cast<int>(index)) {
        --selectedIndex_;
    }
    // pressing_ stays set, so the same touch can still scroll the list.
    if (pressedItem_ == item) {
        pressedItem_.reset();  // a press on a removed item selects nothing
    }
    container_->removeChild(item.get(), true);
    item.reset();
    refreshLayout();
}

void ListView::removeLastItem() {
    if (items_.empty()) {
        log("list view '%s': remove of the last item of an empty list ignored", getName().c_str());
        return;
    }
    removeItem(items_.size() - 1);
}

void ListView::removeAllItems() {
    // The list is emptied before the children go, so code run by their removal finds no items,
    // selection or press.
    std::vector<RefPtr<Node>> items = std::move(items_);
    items_.clear();
    selectedIndex_ = -1;
    pressedItem_.reset();
    for (RefPtr<Node>& item : items) {
        container_->removeChild(item.get(), true);
        item.reset();
    }
    scrolled_ = 0;
    refreshLayout();
}

Node* ListView::getItem(size_t index) const {
    if (index >= items_.size()) {
        log("list view '%s': item %zu out of range (%zu items)", getName().c_str(), index, items_.size());
        return nullptr;
    }
    return items_[index].get();
}

int ListView::indexOf(const Node* node) const {
    const auto it = std::find(items_.begin(), items_.end(), node);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Climbs to the ancestor directly under this list's container, so a widget nested deep in an item
// still finds it. Null when the node is outside the container or under a child that is no item.
Node* ListView::itemContaining(const Node* node) const {
    for (const Node* n = node; n; n = n->getParent()) {
        if (n->getParent() == container_) {
            return indexOf(n) >= 0 ? const_cast<Node*>(n) : nullptr;
        }
    }
    return nullptr;
}

// The list's own hit test comes first, so an item scrolled out of the view is not picked. Where
// boxes overlap, the earlier item wins.
Node* ListView::itemAt(const Vec2& world) const {
    if (!hitTest(world)) {
        return nullptr;
    }
    for (const RefPtr<Node>& item : items_) {
        if (item->isVisible() && worldBoxOf(item.get()).containsPoint(world)) {
            return item.get();
        }
    }
    return nullptr;
}

// --- layout

void ListView::refreshLayout() {
    const Size view = getContentSize();
    const bool vertical = direction_ == ListDirection::kVertical;
    float length = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Size box = items_[i]->getBoundingBox().size;
        length += (i ? spacing_ : 0) + (vertical ? box.height : box.width);
    }
    contentLength_ = length;
    // Never smaller than the view, so a short column still starts at the top edge.
    const Size inner = vertical ? Size(view.width, std::max(view.height, length))
                                : Size(std::max(view.width, length), view.height);
    container_->setContentSize(inner);

    float cursor = 0;  // from the start of the list
    for (const RefPtr<Node>& item : items_) {
        const Size box = item->getBoundingBox().size;
        if (vertical) {
            placeBox(item.get(), {(inner.width - box.width) / 2, inner.height - cursor - box.height});
            cursor += box.height + spacing_;
        } else {
            placeBox(item.get(), {cursor, (inner.height - box.height) / 2});
            cursor += box.width + spacing_;
        }
    }
    // The content may have shrunk, so the old distance is limited again.
    applyScroll(scrolled_);
}

float ListView::maxScroll() const {
    const Size& view = getContentSize();
    const float shown = direction_ == ListDirection::kVertical ? view.height : view.width;
    return std::max(0.0f, contentLength_ - shown);
}

// The inverse of applyScroll: with a view 100 high and a container of 140, a y of -10 means 30
// scrolled.
float ListView::scrollOf(const Vec2& offset) const {
    if (direction_ == ListDirection::kVertical) {
        return offset.y - (getContentSize().height - container_->getContentSize().height);
    }
    return -offset.x;
}

// The distance runs from 0 at the list's start to maxScroll. Scrolling on moves a column up and a
// row left, hence the opposite signs.
void ListView::applyScroll(float scrolled) {
    scrolled_ = std::isfinite(scrolled) ? std::clamp(scrolled, 0.0f, maxScroll()) : 0.0f;
    if (direction_ == ListDirection::kVertical) {
        container_->setPosition(0, getContentSize().height - container_->getContentSize().height + scrolled_);
    } else {
        container_->setPosition(-scrolled_, 0);
    }
}

Vec2 ListView::getOffset() const {
    return container_->getPosition();
}

void ListView::setOffset(const Vec2& offset) {
    // A running scroll would overwrite the new offset at its next step.
    stopScrollingToItem();
    applyScroll(scrollOf(offset));
}

float ListView::startOf(size_t index) const {
    const bool vertical = direction_ == ListDirection::kVertical;
    float start = 0;
    for (size_t i = 0; i < index && i < items_.size(); ++i) {
        const Size box = items_[i]->getBoundingBox().size;
        start += (vertical ? box.height : box.width) + spacing_;
    }
    return start;
}

void ListView::jumpToItem(size_t index) {
    if (index >= items_.size()) {
        log("list view '%s': jump to item %zu out of range (%zu items) ignored", getName().c_str(), index,
            items_.size());
        return;
    }
    stopScrollingToItem();
    // Limited by applyScroll, so an item near the end may not reach the start of the view.
    applyScroll(startOf(index));
}

void ListView::scrollToItem(size_t index, float seconds) {
    if (index >= items_.size()) {
        log("list view '%s': scroll to item %zu out of range (%zu items) ignored", getName().c_str(), index,
            items_.size());
        return;
    }
    // Written this way round so that NaN jumps too, as zero and negative times do.
    if (!(seconds > 0)) {
        jumpToItem(index);
        return;
    }
    scrollFrom_ = scrolled_;
    // Limited up front so that the motion fills the whole time. With a start of 100 and a maximum
    // of 40, an unlimited target would hit the end after 40% of it.
    scrollTarget_ = std::clamp(startOf(index), 0.0f, maxScroll());
    scrollSeconds_ = seconds;
    scrollElapsed_ = 0;
    schedule(
        [this](float dt) {
            scrollElapsed_ += dt;
            // Capped at 1 so that a long last frame lands exactly on the target.
            const float t = std::min(1.0f, scrollElapsed_ / scrollSeconds_);
            applyScroll(scrollFrom_ + (scrollTarget_ - scrollFrom_) * t);
            if (t >= 1.0f) {
                unschedule(kScrollKey);
            }
        },
        0.0f, kScrollKey);
}

void ListView::stopScrollingToItem() {
    if (isScheduled(kScrollKey)) {
        unschedule(kScrollKey);
    }
}

// --- touches: the list's own (a press on a plain item or between items) ...

bool ListView::onTouchBegan(Touch* touch) {
    if (!isTouchEnabled() || !hitTest(touch->getLocation())) {
        return false;
    }
    pressAt(itemAt(touch->getLocation()), touch->getLocation());
    return true;
}

void ListView::onTouchMoved(Touch* touch) {
    dragTo(touch->getLocation());
}

void ListView::onTouchEnded(Touch* touch) {
    releaseAt(touch->getLocation());
}

void ListView::onTouchCancelled(Touch* touch) {
    (void)touch;
    endPress();
}

// ... and those handed on by a touch-enabled widget inside an item.

void ListView::itemTouchBegan(Widget* widget, Touch* touch) {
    // A widget outside the items gives a null item: nothing is selected, but the touch can still
    // scroll.
    pressAt(itemContaining(widget), touch->getLocation());
}

bool ListView::itemTouchMoved(Touch* touch) {
    // True tells the caller that the list has used the move for scrolling.
    return dragTo(touch->getLocation());
}

void ListView::itemTouchEnded(Touch* touch) {
    releaseAt(touch->getLocation());
}

void ListView::itemTouchCancelled() {
    endPress();
}

void ListView::pressAt(Node* item, const Vec2& world) {
    stopScrollingToItem();
    const RefPtr<ListView> keep(this);
    pressing_ = true;
    dragging_ = false;
    pressStart_ = world;
    lastDrag_ = world;
    pressedItem_ = item;
    // The index changes at the press already, so the start listener can read it; a later drag or
    // cancel does not restore it. A press between items leaves the old selection.
    if (item) {
        selectedIndex_ = indexOf(item);
        sendSelection(ListSelection::kStart);
    }
}

bool ListView::dragTo(const Vec2& world) {
    if (!pressing_) {
        return false;
    }
    if (!dragging_) {
        // Up to the threshold, in any direction, the touch remains a possible selection; with
        // scrolling off it remains one at any distance.
        if (!scrolling_ || world.distance(pressStart_) <= kScrollThreshold) {
            return false;
        }
        // The content follows the finger from where it went down.
        dragging_ = true;
        // Once dropped, the item is not selected even if the finger returns to it.
        pressedItem_.reset();
    }
    // On the first drag step lastDrag_ is still the press point, so this delta includes the
    // threshold distance.
    const Vec2 delta = world - lastDrag_;
    lastDrag_ = world;
    applyScroll(scrolled_ + (direction_ == ListDirection::kVertical ? delta.y : -delta.x));
    // Sent even when the content is already at its end: whoever shrank a pressed item on
    // selection start learns here that the selection is over.
    sendScroll();
    return true;
}

void ListView::releaseAt(const Vec2& world) {
    if (!pressing_) {
        return;
    }
    const RefPtr<ListView> keep(this);
    // Held separately because endPress clears pressedItem_ before the item is used again.
    const RefPtr<Node> item = pressedItem_;
    // The finger must come up over the item it went down on.
    const bool selected = !dragging_ && item && itemAt(world) == item.get();
    // The press is over before the listener runs, so a listener that alters the list meets no
    // half-finished touch.
    endPress();
    if (selected) {
        // Looked up again, since items may have been added or removed during the press.
        selectedIndex_ = indexOf(item.get());
        sendSelection(ListSelection::kEnd);
    }
}

// Sends no event, so after a cancel the listener has had a start without an end.
void ListView::endPress() {
    pressing_ = false;
    dragging_ = false;
    pressedItem_.reset();
}

void ListView::sendSelection(ListSelection selection) {
    if (!selectionListener_) {
        return;
    }
    // The listener may release the list or replace itself; the reference and the copy keep both
    // alive until the call returns.
    const RefPtr<ListView> keep(this);
    const SelectionListener listener = selectionListener_;
    listener(this, selection);
}

void ListView::sendScroll() {
    if (!scrollListener_) {
        return;
    }
    const RefPtr<ListView> keep(this);
    const ScrollListener listener = scrollListener_;
    listener(this, getOffset());
}

}  // namespace ke
