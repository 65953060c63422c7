/*
 * Finds and draws the pictures behind image views, buttons and loading bars, paints and clips
 * panels, and turns touches into clicks. A picture name becomes a frame once, at load time, which
 * also sets the content size; each draw then stretches that frame over whatever the content size
 * is by then. A widget listens for touches only while touch is enabled and it is on the stage. A
 * press runs from began through moved to ended or cancelled, and is shared throughout with the
 * list around the widget, which can take it over as a scroll. Highlight, abandoned flag and host
 * list are the state of that press.
 */
#include "engine/ui/widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/events.h"
#include "engine/core/renderer.h"
#include "engine/core/sprite.h"
#include "engine/ui/widget_pictures.h"

namespace ke {
namespace {

// Scales one opacity by the other, where 255 leaves the other unchanged. Adding 127 before the
// division rounds to nearest: 200 and 128 give (25600 + 127) / 255 = 100. The product is taken as
// unsigned because it does not fit in eight bits.
uint8_t combineOpacity(uint8_t own, uint8_t parent) {
    return static_cast<uint8_t>((static_cast<unsigned>(own) * parent + 127) / 255);
}

bool visibleWithAncestors(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) {
            return false;
        }
    }
    return true;
}

}  // namespace

// --- pictures

namespace widget_pictures {

// An empty name gives null without a log line, since a button's pressed picture may be left out.
// Callers must take null as "draw nothing".
RefPtr<SpriteFrame> find(const std::string& picture, PictureSource source, const char* who) {
    if (picture.empty()) {
        return {};
    }
    if (source == PictureSource::kFrame) {
        SpriteFrame* frame = SpriteFrameCache::get().getSpriteFrameByName(picture);
        if (!frame) {
            log("%s: sprite frame '%s' is not in the sprite-frame cache", who, picture.c_str());
        }
        return frame;
    }
    Size size;
    if (!PictureInfo::sizeOf(picture, &size)) {
        return {};  // PictureInfo has logged the file and the fault
    }
    return SpriteFrame::create(picture, {0, 0, size.width, size.height});
}

// Places the trimmed pixels in the box, cuts them to the wanted span, then cuts the source by the
// same share. Example: a 100 wide frame trimmed to 60 with offset 10, over a 200 wide box, covers
// 60 to 180; with toX 0.5 it ends at 100, so 40 / 120, a third of the source, is drawn.
void draw(Renderer& renderer, const SpriteFrame& frame, const Size& content, const AffineTransform& world,
          const Color3B& color, uint8_t opacity, float fromX, float toX) {
    const Size& original = frame.getOriginalSize();
    if (original.width <= 0 || original.height <= 0 || content.width <= 0 || content.height <= 0) {
        return;
    }
    // The trimmed pixels sit inside the untrimmed frame at its offset, all stretched over the box.
    const Rect& rect = frame.getRect();
    // A rotated frame's rectangle has the sheet's extents, so width and height swap to get the
    // shown size.
    const Size trimmed = frame.isRotated() ? Size(rect.size.height, rect.size.width) : rect.size;
    const float sx = content.width / original.width;
    const float sy = content.height / original.height;
    const Vec2& offset = frame.getOffset();
    const Rect dest{((original.width - trimmed.width) / 2 + offset.x) * sx,
                    ((original.height - trimmed.height) / 2 + offset.y) * sy, trimmed.width * sx,
                    trimmed.height * sy};
    // The width is a divisor below, so an empty one has to leave here.
    if (dest.size.width <= 0) {
        return;
    }
    // fromX and toX are fractions of the whole box, not of the trimmed pixels, so a transparent
    // margin counts as part of a bar's length.
    const float left = std::max(dest.getMinX(), std::clamp(fromX, 0.0f, 1.0f) * content.width);
    const float right = std::min(dest.getMaxX(), std::clamp(toX, 0.0f, 1.0f) * content.width);
    // Also reached when the wanted span lies wholly in a trimmed-away margin, or when fromX is not
    // below toX.
    if (right <= left) {
        return;
    }
    // The kept span again, now as fractions of the trimmed picture, ready to apply to the source
    // rectangle.
    const float f0 = (left - dest.getMinX()) / dest.size.width;
    const float f1 = (right - dest.getMinX()) / dest.size.width;

    PictureDraw draw;
    draw.picture = frame.getPicture();
    draw.rotated = frame.isRotated();
    if (frame.isRotated()) {
        // Stored turned a quarter clockwise: the shown picture's columns are the sheet's rows,
        // its left edge the sheet's top.
        draw.sourceRect = {rect.origin.x, rect.origin.y + f0 * rect.size.height, rect.size.width,
                           (f1 - f0) * rect.size.height};
    } else {
        draw.sourceRect = {rect.origin.x + f0 * rect.size.width, rect.origin.y, (f1 - f0) * rect.size.width,
                           rect.size.height};
    }
    draw.destRect = {left, dest.origin.y, right - left, dest.size.height};
    draw.world = world;
    draw.color = color;
    draw.opacity = opacity;
    renderer.drawPicture(draw);
}

}  // namespace widget_pictures

// --- Widget

Widget::Widget() {
    setAnchorPoint({0.5f, 0.5f});
}

bool Widget::init() {
    return Node::init();
}

Widget::~Widget() {
    unregisterListener();
}

// Off the stage, enabling only stores the flag and onEnterStage() subscribes later. Disabling
// drops the subscription at once, and with it the highlight, as no end of the touch would arrive
// to clear it.
void Widget::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) {
        return;
    }
    touchEnabled_ = enabled;
    if (enabled && isRunning()) {
        registerListener();
    } else if (!enabled) {
        unregisterListener();
        setHighlighted(false);
    }
}

Rect Widget::getWorldBox() const {
    const Size& size = getContentSize();
    return getNodeToWorldTransform().applyToRect({0, 0, size.width, size.height});
}

bool Widget::hitTest(const Vec2& world) const {
    if (!visibleWithAncestors(this) || !getWorldBox().containsPoint(world)) {
        return false;
    }
    // What a clipping panel or list hides cannot be touched either.
    for (const Node* n = getParent(); n; n = n->getParent()) {
        // The cast also matches list views, which derive from Layout.
        const auto* panel = dynamic_cast<const Layout*>(n);
        if (panel && panel->isClippingEnabled() && !panel->getWorldBox().containsPoint(world)) {
            return false;
        }
    }
    return true;
}

void Widget::onEnterStage() {
    Node::onEnterStage();
    if (touchEnabled_) {
        registerListener();
    }
}

void Widget::cleanup() {
    Node::cleanup();
    // The dispatcher has dropped the listener; a later stay on the stage registers a new one.
    unregisterListener();
    setHighlighted(false);
    // The member is emptied before the call, so a call back into this widget finds no host to
    // cancel twice; the local reference keeps the list alive meanwhile.
    if (const RefPtr<ListView> host = std::exchange(hostList_, nullptr)) {
        host->itemTouchCancelled();  // the press went with this widget
    }
}

void Widget::registerListener() {
    // Both onEnterStage() and setTouchEnabled() lead here, so a widget already subscribed keeps
    // its one subscription.
    if (touches_) {
        return;
    }
    touches_ = TouchSubscription(this, touchHandlersOf(this));
}

void Widget::unregisterListener() {
    touches_.reset();
}

void Widget::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
}

// Only the nearest list above counts. If it takes no touches, or the widget is not inside one of
// its items, the result is null and no outer list is tried.
ListView* Widget::findHostList() const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* list = dynamic_cast<ListView*>(n)) {
            return list->isTouchEnabled() && list->itemContaining(this) ? list : nullptr;
        }
    }
    return nullptr;
}

// Returning false leaves the touch unclaimed.
bool Widget::onTouchBegan(Touch* touch) {
    if (!touchEnabled_ || !hitTest(touch->getLocation())) {
        return false;
    }
    pressAbandoned_ = false;
    setHighlighted(true);
    if (ListView* host = findHostList()) {
        // Stored before the call, so a cleanup() that happens inside it already finds the host to
        // cancel.
        hostList_ = host;
        host->itemTouchBegan(this, touch);
    }
    return true;
}

// Once the list has scrolled, the press stays abandoned even if the finger returns. Without a
// scroll, the highlight goes off when the finger leaves the widget and comes back with it.
void Widget::onTouchMoved(Touch* touch) {
    if (hostList_ && hostList_->itemTouchMoved(touch)) {
        pressAbandoned_ = true;
    }
    setHighlighted(!pressAbandoned_ && hitTest(touch->getLocation()));
}

void Widget::onTouchEnded(Touch* touch) {
    // Decided before the list is told, because its selection listener may move, hide or remove
    // this widget. The list's handling therefore comes first and the click second, judged by where
    // things stood when the finger lifted.
    const bool click = !pressAbandoned_ && hitTest(touch->getLocation());
    setHighlighted(false);
    // Holds the widget through the list's call as well, so reportClick() still has an object to
    // run on.
    const RefPtr<Widget> keep(this);
    if (const RefPtr<ListView> host = std::exchange(hostList_, nullptr)) {
        host->itemTouchEnded(touch);
    }
    if (click) {
        reportClick();
    }
}

void Widget::onTouchCancelled(Touch* touch) {
    (void)touch;
    setHighlighted(false);
    if (const RefPtr<ListView> host = std::exchange(hostList_, nullptr)) {
        host->itemTouchCancelled();
    }
}

void Widget::reportClick() {
    if (!clickListener_) {
        return;
    }
    // A copy: the listener may replace itself or drop the last reference to this widget.
    const RefPtr<Widget> keep(this);
    const ClickListener listener = clickListener_;
    listener(this);
}

// --- ImageView

ImageView* ImageView::create() {
    return makeAutoreleased<ImageView>();
}

ImageView* ImageView::create(const std::string& picture, PictureSource source) {
    return makeAutoreleased<ImageView>(picture, source);
}

bool ImageView::init() {
    return Widget::init();
}

bool ImageView::init(const std::string& picture, PictureSource source) {
    if (!init()) {
        return false;
    }
    loadPicture(picture, source);
    return true;
}

// Takes the untrimmed size, so trimming in the sheet does not change the layout. Each load
// overwrites a content size set earlier; set a custom size after loading.
void ImageView::loadPicture(const std::string& picture, PictureSource source) {
    frame_ = widget_pictures::find(picture, source, "image view");
    setContentSize(frame_ ? frame_->getOriginalSize() : Size());
}

void ImageView::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    if (frame_) {
        widget_pictures::draw(renderer, *frame_, getContentSize(), world, getColor(), opacity);
    }
}

// --- Button

Button* Button::create() {
    return makeAutoreleased<Button>();
}

Button* Button::create(const std::string& normal, const std::string& pressed, PictureSource source) {
    return makeAutoreleased<Button>(normal, pressed, source);
}

bool Button::init() {
    if (!Widget::init()) {
        return false;
    }
    // A new button is not on the stage yet, so this just sets the flag for onEnterStage().
    setTouchEnabled(true);
    return true;
}

bool Button::init(const std::string& normal, const std::string& pressed, PictureSource source) {
    if (!init()) {
        return false;
    }
    loadPictures(normal, pressed, source);
    return true;
}

// The normal picture decides the size, and the pressed one is stretched to it. The pressed
// picture's own size is used only when there is no normal one.
void Button::loadPictures(const std::string& normal, const std::string& pressed, PictureSource source) {
    normal_ = widget_pictures::find(normal, source, "button");
    pressed_ = widget_pictures::find(pressed, source, "button");
    SpriteFrame* sizing = normal_ ? normal_.get() : pressed_.get();
    setContentSize(sizing ? sizing->getOriginalSize() : Size());
}

// Without a pressed picture the normal one stays up while held. With only a pressed picture,
// nothing is drawn until the button is held.
SpriteFrame* Button::getShownFrame() const {
    if (isHighlighted() && pressed_) {
        return pressed_.get();
    }
    return normal_.get();
}

void Button::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    if (SpriteFrame* frame = getShownFrame()) {
        widget_pictures::draw(renderer, *frame, getContentSize(), world, getColor(), opacity);
    }
}

// --- LoadingBar

LoadingBar* LoadingBar::create() {
    return makeAutoreleased<LoadingBar>();
}

LoadingBar* LoadingBar::create(const std::string& picture, PictureSource source, float percent) {
    return makeAutoreleased<LoadingBar>(picture, source, percent);
}

bool LoadingBar::init() {
    return Widget::init();
}

bool LoadingBar::init(const std::string& picture, PictureSource source, float percent) {
    if (!init()) {
        return false;
    }
    loadPicture(picture, source);
    setPercent(percent);
    return true;
}

void LoadingBar::loadPicture(const std::string& picture, PictureSource source) {
    frame_ = widget_pictures::find(picture, source, "loading bar");
    setContentSize(frame_ ? frame_->getOriginalSize() : Size());
}

void LoadingBar::setPercent(float percent) {
    // Not-a-number is tested first because std::clamp would pass it through: every comparison with
    // it is false.
    percent_ = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, 100.0f);
}

// The picture is cut, not squeezed. At 25 percent a 200 wide bar shows 0 to 50 from the left, or
// 150 to 200 when filling from the right.
void LoadingBar::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    if (!frame_ || percent_ <= 0) {
        return;
    }
    const float filled = percent_ / 100.0f;
    const bool fromLeft = direction_ == BarDirection::kLeftToRight;
    widget_pictures::draw(renderer, *frame_, getContentSize(), world, getColor(), opacity,
                          fromLeft ? 0.0f : 1.0f - filled, fromLeft ? filled : 1.0f);
}

// --- Layout

Layout* Layout::create() {
    return makeAutoreleased<Layout>();
}

bool Layout::init() {
    if (!Widget::init()) {
        return false;
    }
    // Replaces the centred anchor that the Widget constructor sets.
    setAnchorPoint({0, 0});
    return true;
}

void Layout::setBackgroundColor(const Color4B& color) {
    background_ = color;
    hasBackground_ = true;
}

void Layout::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    if (!hasBackground_) {
        return;
    }
    Color4B color = background_;
    // The colour's own alpha and the opacity passed in multiply: 128 under 128 paints at 64.
    color.a = combineOpacity(color.a, opacity);
    const Size& size = getContentSize();
    renderer.drawRect({0, 0, size.width, size.height}, world, color);
}

// The clip is pushed around the whole base visit, and each push needs its pop. A hidden panel
// takes the plain path, so no clip is set up for it.
void Layout::visit(Renderer& renderer, const AffineTransform& parentWorld, uint8_t parentOpacity) {
    if (!clipping_ || !isVisible()) {
        Node::visit(renderer, parentWorld, parentOpacity);
        return;
    }
    const Size& size = getContentSize();
    // The clip box is in the panel's own coordinates, so it needs the panel's world transform,
    // built here from the parent's. Node::visit() still gets the parent's, not this product.
    renderer.pushClip({0, 0, size.width, size.height}, parentWorld * getNodeToParentTransform());
    Node::visit(renderer, parentWorld, parentOpacity);
    renderer.popClip();
}

}  // namespace ke
