#pragma once
// The UI widgets the screens lay out in their scene files: the touch-aware widget base, image
// views, buttons, loading bars, panels and list views.
//
// Click rule, shared by every widget that takes touches: a touch that begins on the widget is
// claimed and swallowed; it is a click when it ends on the widget, nothing when it ends elsewhere
// or is cancelled. "On the widget" means inside its box in world space, inside the box of every
// clipping panel or list above it, and with the widget and all its ancestors visible. A widget off
// the stage takes no touches.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/core/events.h"
#include "engine/core/node.h"

namespace ke {

class ListView;
class SpriteFrame;
struct Touch;

// Where a widget's picture name points: a picture file found through the search paths, or a frame
// of the sprite-frame cache.
enum class PictureSource { kFile, kFrame };

class Widget : public Node {
  public:
    using ClickListener = std::function<void(Widget*)>;

    bool init() override;
    ~Widget() override;

    // Off by default except for buttons and list views.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    // Replaces the listener; an empty function clears it.
    void setClickListener(ClickListener listener) { clickListener_ = std::move(listener); }
    // A touch this widget claimed is held down on it.
    bool isHighlighted() const { return highlighted_; }

    // Whether a point in world space lies on the widget (see the click rule above).
    bool hitTest(const Vec2& world) const;
    // The widget's content rectangle in world space.
    Rect getWorldBox() const;

    void onEnterStage() override;
    void cleanup() override;

  protected:
    Widget();
    // Touch handlers; a subclass that overrides them takes over the click rule.
    virtual bool onTouchBegan(Touch* touch);
    virtual void onTouchMoved(Touch* touch);
    virtual void onTouchEnded(Touch* touch);
    virtual void onTouchCancelled(Touch* touch);
    // The subscription's bridge calls the handlers above.
    template <class T>
    friend TouchHandlers touchHandlersOf(T* node);
    // Calls the click listener, keeping the widget alive while it runs.
    void reportClick();

  private:
    friend class ListView;
    void setHighlighted(bool highlighted);
    void registerListener();
    void unregisterListener();
    // The list a press on this widget belongs to: it may turn the press into a scroll.
    ListView* findHostList() const;

    bool touchEnabled_ = false;
    bool highlighted_ = false;
    bool pressAbandoned_ = false;  // the host list scrolled: this press is no click
    ClickListener clickListener_;
    TouchSubscription touches_;  // while on the stage
    RefPtr<ListView> hostList_;  // during a press forwarded to it
};

// A picture from a file or a frame, stretched over the content size (which starts as the
// picture's size).
class ImageView : public Widget {
  public:
    static ImageView* create();
    // A missing picture logs one line and leaves an empty view of size zero.
    static ImageView* create(const std::string& picture, PictureSource source = PictureSource::kFile);
    bool init() override;
    bool init(const std::string& picture, PictureSource source);

    // Shows another picture and takes its size; a missing one logs and empties the view.
    void loadPicture(const std::string& picture, PictureSource source = PictureSource::kFile);
    SpriteFrame* getPictureFrame() const { return frame_.get(); }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;

  private:
    RefPtr<SpriteFrame> frame_;
};

// A picture that swaps to its pressed picture while a touch is held on it, and reports clicks.
class Button : public Widget {
  public:
    static Button* create();
    // pressed may be empty: the normal picture is shown while held.
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          PictureSource source = PictureSource::kFile);
    bool init() override;
    bool init(const std::string& normal, const std::string& pressed, PictureSource source);

    // Takes the normal picture's size. A missing picture logs one line and is left out.
    void loadPictures(const std::string& normal, const std::string& pressed,
                      PictureSource source = PictureSource::kFile);
    SpriteFrame* getNormalFrame() const { return normal_.get(); }
    SpriteFrame* getPressedFrame() const { return pressed_.get(); }
    // The frame drawn now.
    SpriteFrame* getShownFrame() const;

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;

  private:
    RefPtr<SpriteFrame> normal_;
    RefPtr<SpriteFrame> pressed_;
};

enum class BarDirection { kLeftToRight, kRightToLeft };

// A picture drawn only up to a percentage of its width: health and chain bars.
class LoadingBar : public Widget {
  public:
    static LoadingBar* create();
    static LoadingBar* create(const std::string& picture, PictureSource source = PictureSource::kFile,
                              float percent = 0);
    bool init() override;
    bool init(const std::string& picture, PictureSource source, float percent);

    void loadPicture(const std::string& picture, PictureSource source = PictureSource::kFile);
    // Clamped to 0..100; a value that is not a number counts as 0.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    // Which edge the bar fills from.
    void setDirection(BarDirection direction) { direction_ = direction; }
    BarDirection getDirection() const { return direction_; }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;

  private:
    RefPtr<SpriteFrame> frame_;
    float percent_ = 0;
    BarDirection direction_ = BarDirection::kLeftToRight;
};

// A panel: a box that holds other nodes, optionally painted and optionally clipping its children
// (clipped-away parts take no touches either). Its anchor starts at the lower-left corner.
class Layout : public Widget {
  public:
    static Layout* create();
    bool init() override;

    void setBackgroundColor(const Color4B& color);
    void clearBackgroundColor() { hasBackground_ = false; }
    bool hasBackgroundColor() const { return hasBackground_; }
    const Color4B& getBackgroundColor() const { return background_; }
    void setClippingEnabled(bool clipping) { clipping_ = clipping; }
    bool isClippingEnabled() const { return clipping_; }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;
    void visit(Renderer& renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) override;

  private:
    Color4B background_;
    bool hasBackground_ = false;
    bool clipping_ = false;
};

enum class ListDirection { kVertical, kHorizontal };

enum class ListSelection {
    kStart,  // a touch went down on an item
    kEnd,    // it came up on the same item without scrolling
};

// A scrolling list of items laid out one after another: top to bottom (vertical) or left to right
// (horizontal) from the start of the list, with the item spacing between them and centred across.
// The items sit in an inner container whose offset the list moves; the offset is clamped so that
// the content never leaves a gap at either end. The list clips its items by default and takes
// touches: a press on an item selects it, a drag of more than kScrollThreshold points scrolls the
// list (and abandons the selection).
class ListView : public Layout {
  public:
    static constexpr float kScrollThreshold = 10.0f;

    using SelectionListener = std::function<void(ListView*, ListSelection)>;
    // Called with the inner container's new offset each time a drag moves it.
    using ScrollListener = std::function<void(ListView*, const Vec2& offset)>;

    static ListView* create();
    bool init() override;
    ~ListView() override;

    void setDirection(ListDirection direction);
    ListDirection getDirection() const { return direction_; }
    void setItemSpacing(float spacing);
    float getItemSpacing() const { return spacing_; }
    // Turning scrolling off keeps the selection events.
    void setScrollingEnabled(bool scrolling) { scrolling_ = scrolling; }
    bool isScrollingEnabled() const { return scrolling_; }
    void setContentSize(const Size& size) override;

    // --- items (widgets or plain nodes; the list becomes their parent)
    void pushBackCustomItem(Node* item);
    // index == item count appends; beyond that logs and does nothing.
    void insertCustomItem(Node* item, size_t index);
    // Out of range: logs and does nothing.
    void removeItem(size_t index);
    void removeLastItem();
    void removeAllItems();
    // The items in list order.
    std::vector<Node*> getItems() const;
    size_t getItemCount() const { return items_.size(); }
    Node* getItem(size_t index) const;  // null (and a log line) when out of range
    // The index of the item the last selection started on; -1 before any or once it is removed.
    int getCurSelectedIndex() const { return selectedIndex_; }

    void setSelectionListener(SelectionListener listener) { selectionListener_ = std::move(listener); }
    void setScrollListener(ScrollListener listener) { scrollListener_ = std::move(listener); }

    // --- scrolling
    Node* getInnerContainer() const { return container_; }
    // The inner container's position in the list (clamped).
    Vec2 getOffset() const;
    void setOffset(const Vec2& offset);
    // Scrolls so that the item starts at the start of the list (as far as the clamp allows): at
    // once, or over seconds of game time.
    void jumpToItem(size_t index);
    void scrollToItem(size_t index, float seconds);
    // Lays the items out again (after an item changed its size).
    void refreshLayout();

  protected:
    bool onTouchBegan(Touch* touch) override;
    void onTouchMoved(Touch* touch) override;
    void onTouchEnded(Touch* touch) override;
    void onTouchCancelled(Touch* touch) override;

  private:
    friend class Widget;
    // A press that began on a widget inside an item, handed on by that widget.
    void itemTouchBegan(Widget* widget, Touch* touch);
    // Returns whether the list scrolled (the widget's press is then abandoned).
    bool itemTouchMoved(Touch* touch);
    void itemTouchEnded(Touch* touch);
    void itemTouchCancelled();

    void pressAt(Node* item, const Vec2& world);
    bool dragTo(const Vec2& world);
    void releaseAt(const Vec2& world);
    void endPress();
    int indexOf(const Node* node) const;
    Node* itemContaining(const Node* node) const;
    Node* itemAt(const Vec2& world) const;
    // Scroll positions are kept as the distance scrolled from the start of the list.
    float maxScroll() const;
    float scrollOf(const Vec2& offset) const;
    void applyScroll(float scrolled);
    float startOf(size_t index) const;
    void stopScrollingToItem();
    void sendSelection(ListSelection selection);
    void sendScroll();

    Node* container_ = nullptr;        // a child of the list
    std::vector<RefPtr<Node>> items_;  // in list order
    ListDirection direction_ = ListDirection::kVertical;
    float spacing_ = 0;
    bool scrolling_ = true;
    float scrolled_ = 0;
    float contentLength_ = 0;  // along the list's direction
    // A scrollToItem in progress.
    float scrollFrom_ = 0;
    float scrollTarget_ = 0;
    float scrollSeconds_ = 0;
    float scrollElapsed_ = 0;
    int selectedIndex_ = -1;
    SelectionListener selectionListener_;
    ScrollListener scrollListener_;
    // The press in progress.
    RefPtr<Node> pressedItem_;
    bool pressing_ = false;
    bool dragging_ = false;
    Vec2 pressStart_;
    Vec2 lastDrag_;
};

}  // namespace ke
