/*
 * Turns finger touches into taps on menu items and lets a two-state item swap what it shows. A
 * menu subscribes to touches when it enters the stage and keeps the pressed item in held_ from
 * touchBegan until touchEnded or touchCancelled; that one field links the handlers and limits a
 * menu to one press at a time. Items learn of a press through setHeld and of a finished tap
 * through activate. The press is cleared before activate runs, because the callback may change or
 * release the menu.
 */
#include "engine/ui/menu.h"

#include <utility>

#include "engine/base/log.h"
#include "engine/core/events.h"
#include "engine/core/sprite.h"
#include "engine/ui/widget_pictures.h"

namespace ke {
namespace {

// The walk covers the node and each of its parents, so a menu whose own flag is set still takes no
// touches under a hidden parent.
bool visibleWithAncestors(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// --- MenuItem

MenuItem::MenuItem() {
    setAnchorPoint({0.5f, 0.5f});
}

bool MenuItem::init() {
    return Node::init();
}

void MenuItem::activate() {
    runCallback();
}

void MenuItem::runCallback() {
    if (!callback_) {
        return;
    }
    // A copy, and the item kept alive: the callback may replace itself or remove the item.
    const RefPtr<MenuItem> keep(this);
    const Callback callback = callback_;
    callback(this);
}

Rect MenuItem::getWorldBox() const {
    const Size& size = getContentSize();
    return getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
}

// --- MenuItemImage

MenuItemImage* MenuItemImage::create(const std::string& normalFrame, const std::string& heldFrame,
                                     Callback callback) {
    return makeAutoreleased<MenuItemImage>(normalFrame, heldFrame, std::move(callback));
}

bool MenuItemImage::init() {
    return MenuItem::init();
}

bool MenuItemImage::init(const std::string& normalFrame, const std::string& heldFrame, Callback callback) {
    if (!init()) {
        return false;
    }
    normal_ = widget_pictures::find(normalFrame, PictureSource::kFrame, "menu item");
    held_ = widget_pictures::find(heldFrame, PictureSource::kFrame, "menu item");
    // The normal frame sets the size even when the held frame differs, so the box that is touched
    // stays the same during a press. With neither frame the size is Size() and draw does nothing.
    SpriteFrame* sizing = normal_ ? normal_.get() : held_.get();
    setContentSize(sizing ? sizing->getOriginalSize() : Size());
    setCallback(std::move(callback));
    return true;
}

SpriteFrame* MenuItemImage::getShownFrame() const {
    if (isHeld() && held_) {
        return held_.get();
    }
    return normal_ ? normal_.get() : held_.get();
}

void MenuItemImage::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    if (SpriteFrame* frame = getShownFrame()) {
        widget_pictures::draw(renderer, *frame, getContentSize(), world, getColor(), opacity);
    }
}

// --- MenuItemToggle

MenuItemToggle* MenuItemToggle::create(MenuItem* first, MenuItem* second, Callback callback) {
    return makeAutoreleased<MenuItemToggle>(first, second, std::move(callback));
}

bool MenuItemToggle::init() {
    return MenuItem::init();
}

bool MenuItemToggle::init(MenuItem* first, MenuItem* second, Callback callback) {
    if (!init()) {
        return false;
    }
    // Checked before either item is added, so a refusal leaves both as they were. The same item
    // given twice would fill both slots, and showSelected would show it and then hide it again.
    if (!first || !second || first == second || first->getParent() || second->getParent()) {
        log("menu toggle: needs two distinct items that have no parent");
        return false;
    }
    items_[0] = first;
    items_[1] = second;
    addChild(first);
    addChild(second);
    setCallback(std::move(callback));
    showSelected();
    return true;
}

void MenuItemToggle::setSelectedIndex(int index) {
    if (index != 0 && index != 1) {
        log("menu toggle '%s': selected index %d out of range (0 or 1) ignored", getName().c_str(), index);
        return;
    }
    selected_ = index;
    showSelected();
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return items_[selected_];
}

MenuItem* MenuItemToggle::getItem(int index) const {
    return index == 0 || index == 1 ? items_[index] : nullptr;
}

// The toggle takes the size of the shown item, then both items are placed against that size. With
// a shown item of 100 by 40 and another of 60 by 20 whose anchor lies at (30, 10), the other goes
// to (20 + 30, 10 + 10) = (50, 20).
void MenuItemToggle::showSelected() {
    MenuItem* shown = items_[selected_];
    MenuItem* other = items_[1 - selected_];
    const Size size = shown->getContentSize();
    setContentSize(size);
    for (MenuItem* item : items_) {
        // Each state is drawn centred in the toggle, whatever its anchor.
        const Vec2 anchor = item->getAnchorPointInPoints();
        const Size own = item->getContentSize();
        item->setPosition((size.width - own.width) / 2 + anchor.x, (size.height - own.height) / 2 + anchor.y);
    }
    shown->setVisible(true);
    other->setVisible(false);
    // The hidden item lets go of the press so that it does not look held when it is shown again;
    // the shown one takes over the toggle's own state.
    other->setHeld(false);
    shown->setHeld(isHeld());
}

void MenuItemToggle::setHeld(bool held) {
    MenuItem::setHeld(held);
    items_[selected_]->setHeld(held);
}

void MenuItemToggle::activate() {
    // The new state first: the callback reads it.
    setSelectedIndex(1 - selected_);
    runCallback();
}

// --- Menu

Menu* Menu::create() {
    return makeAutoreleased<Menu>();
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return makeAutoreleased<Menu>(std::vector<MenuItem*>(items));
}

Menu* Menu::create(const std::vector<MenuItem*>& items) {
    return makeAutoreleased<Menu>(items);
}

bool Menu::init() {
    return Node::init();
}

bool Menu::init(const std::vector<MenuItem*>& items) {
    if (!init()) {
        return false;
    }
    for (MenuItem* item : items) {
        addChild(item);  // a null item or one that has a parent is refused with a log line
    }
    return true;
}

Menu::~Menu() {
    unregisterListener();
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (!enabled) {
        // Drops a press in progress, so its item does not stay drawn as held. Null will do here
        // because touchCancelled does not read the touch.
        touchCancelled(nullptr);
    }
}

void Menu::onEnterStage() {
    Node::onEnterStage();
    registerListener();
}

void Menu::cleanup() {
    Node::cleanup();
    unregisterListener();
    touchCancelled(nullptr);
}

void Menu::registerListener() {
    // A second entry without a cleanup in between keeps the subscription that is already there.
    if (touches_) {
        return;
    }
    touches_ = TouchSubscription(this, {.began = [this](Touch* touch) { return touchBegan(touch); },
                                        .moved = [this](Touch* touch) { touchMoved(touch); },
                                        .ended = [this](Touch* touch) { touchEnded(touch); },
                                        .cancelled = [this](Touch* touch) { touchCancelled(touch); }});
}

void Menu::unregisterListener() {
    touches_.reset();
}

MenuItem* Menu::itemAt(const Vec2& world) const {
    const std::vector<Node*>& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {  // drawn on top first
        auto* item = dynamic_cast<MenuItem*>(*it);
        // A hidden or disabled item does not block the touch: the search goes on to the items
        // beneath it.
        if (item && item->isVisible() && item->isEnabled() && item->getWorldBox().containsPoint(world)) {
            return item;
        }
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch) {
    // With held_ set, a second finger is refused until the first press ends. Returning false
    // leaves the touch unclaimed.
    if (!enabled_ || held_ || !visibleWithAncestors(this)) {
        return false;
    }
    MenuItem* item = itemAt(touch->getLocation());
    if (!item) {
        return false;
    }
    held_ = item;
    item->setHeld(true);
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (held_) {
        // Sliding off the item clears only its held look; held_ stays, so sliding back shows it
        // held again.
        held_->setHeld(itemAt(touch->getLocation()) == held_.get());
    }
}

void Menu::touchEnded(Touch* touch) {
    const RefPtr<Menu> keep(this);
    // held_ is emptied before the callback can run, so a callback that disables the menu finds no
    // press left to cancel.
    const RefPtr<MenuItem> item = std::exchange(held_, RefPtr<MenuItem>());
    if (!item) {
        return;
    }
    // This must come before activate: a toggle copies its own held state to the item it shows
    // next, which would otherwise look pressed with no finger on it.
    item->setHeld(false);
    if (enabled_ && itemAt(touch->getLocation()) == item.get()) {
        item->activate();
    }
}

void Menu::touchCancelled(Touch* touch) {
    (void)touch;
    if (const RefPtr<MenuItem> item = std::exchange(held_, RefPtr<MenuItem>())) {
        item->setHeld(false);
    }
}

}  // namespace ke
