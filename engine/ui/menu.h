#pragma once
// Menus: image items, two-state toggle items, and the menu node that takes the touches for them.
//
// A menu asks its items, drawn on top first, whether a touch went down on one (inside its box in
// world space, item and menu visible and enabled); that item is held while the finger stays on it
// and activated when the finger comes up on it. A toggle item changes its selected index when it is
// activated, before its callback runs, so the callback reads the new state.
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/node.h"

namespace ke {

class SpriteFrame;
struct Touch;

class MenuItem : public Node {
  public:
    using Callback = std::function<void(MenuItem*)>;

    bool init() override;

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Held under a finger.
    bool isHeld() const { return held_; }
    virtual void setHeld(bool held) { held_ = held; }
    // What a completed tap does: calls the callback (a toggle changes state first).
    virtual void activate();
    // The item's content rectangle in world space.
    Rect getWorldBox() const;

  protected:
    MenuItem();
    void runCallback();

  private:
    Callback callback_;
    bool enabled_ = true;
    bool held_ = false;
};

// An item showing one frame normally and another while held. Anchor at its centre.
class MenuItemImage : public MenuItem {
  public:
    // Frames of the sprite-frame cache; a missing one logs one line and is left out (the held
    // frame falls back to the normal one).
    static MenuItemImage* create(const std::string& normalFrame, const std::string& heldFrame,
                                 Callback callback = {});
    bool init() override;
    bool init(const std::string& normalFrame, const std::string& heldFrame, Callback callback);

    SpriteFrame* getNormalFrame() const { return normal_.get(); }
    SpriteFrame* getHeldFrame() const { return held_.get(); }
    SpriteFrame* getShownFrame() const;

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;

  private:
    RefPtr<SpriteFrame> normal_;
    RefPtr<SpriteFrame> held_;
};

// Two items (its children) of which the one at the selected index is shown. Anchor at its centre;
// its size is the shown item's.
class MenuItemToggle : public MenuItem {
  public:
    // Null (and a log line) unless both items are given and have no parent.
    static MenuItemToggle* create(MenuItem* first, MenuItem* second, Callback callback = {});
    bool init() override;
    bool init(MenuItem* first, MenuItem* second, Callback callback);

    int getSelectedIndex() const { return selected_; }
    // 0 or 1; anything else logs and does nothing.
    void setSelectedIndex(int index);
    MenuItem* getSelectedItem() const;
    MenuItem* getItem(int index) const;

    void setHeld(bool held) override;
    void activate() override;

  private:
    void showSelected();

    MenuItem* items_[2] = {nullptr, nullptr};  // children
    int selected_ = 0;
};

// Holds menu items as its children and takes touches at scene-graph priority for them, swallowing
// the touches it claims. Sits at (0, 0) with no size of its own.
class Menu : public Node {
  public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* create(const std::vector<MenuItem*>& items);
    bool init() override;
    bool init(const std::vector<MenuItem*>& items);
    ~Menu() override;

    void addItem(MenuItem* item) { addChild(item); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    void onEnterStage() override;
    void cleanup() override;

  private:
    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);
    MenuItem* itemAt(const Vec2& world) const;
    void registerListener();
    void unregisterListener();

    bool enabled_ = true;
    RefPtr<MenuItem> held_;      // the item the touch in progress went down on
    TouchSubscription touches_;  // while on the stage
};

}  // namespace ke
