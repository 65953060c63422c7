#pragma once
// Sprites, the frames they show, the sprite-frame cache and frame animations.
#include <map>
#include <string>
#include <vector>

#include "engine/core/node.h"

namespace ke {

// A rectangle of a picture file: a frame of a sprite sheet, or a whole picture.
class SpriteFrame : public Ref {
  public:
    // picture: resolved through the search paths when drawn. rect: the frame's pixels in the
    // picture (when rotated, stored turned 90 degrees clockwise, so rect's width is the frame's
    // height). offset: the trimmed rectangle's centre relative to the untrimmed one's (y up).
    // originalSize: the untrimmed size, the sprite's size; when zero, the trimmed size.
    static SpriteFrame* create(const std::string& picture, const Rect& rect, bool rotated = false,
                               const Vec2& offset = {}, const Size& originalSize = {});
    bool init(const std::string& picture, const Rect& rect, bool rotated, const Vec2& offset,
              const Size& originalSize);

    const std::string& getPicture() const { return picture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }

  private:
    std::string picture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

// Named frames shared by every screen ("ui/btn_equip.png", ...).
class SpriteFrameCache {
  public:
    static SpriteFrameCache& get();

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);  // retains; replaces a namesake
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // null when absent
    bool hasSpriteFrame(const std::string& name) const { return getSpriteFrameByName(name) != nullptr; }
    void removeSpriteFrameByName(const std::string& name);
    void removeAllSpriteFrames();
    // Which sheet files have been loaded already (so loading one twice costs nothing).
    bool isSheetLoaded(const std::string& sheet) const;
    void markSheetLoaded(const std::string& sheet);

  private:
    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    std::vector<std::string> loadedSheets_;
};

// The size of a picture file in pixels, read from its header (PNG or JPEG); false (and one log line) when
// unreadable. Cached per resolved path.
struct PictureInfo {
    static bool sizeOf(const std::string& picture, Size* size);
    // Forgets the cached sizes (the director's reset does this: a test may rewrite a picture).
    static void clearCache();
};

// A sprite's anchor point is its centre.
class Sprite : public Node {
  public:
    static Sprite* create();                                   // no picture
    static Sprite* create(const std::string& pictureFile);     // null when the picture is missing
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);  // null for a null frame
    static Sprite* createWithSpriteFrameName(const std::string& frameName);  // null when not cached
    bool init() override;
    bool initWithFile(const std::string& pictureFile);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Shows another frame; the sprite takes the frame's original size.
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);  // logs and keeps the old frame when absent
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    void setFlippedX(bool flipped) { flippedX_ = flipped; }
    bool isFlippedX() const { return flippedX_; }

    void draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) override;

  private:
    RefPtr<SpriteFrame> frame_;
    bool flippedX_ = false;
};

// Frames shown one after another, each for delayPerUnit seconds.
class Animation : public Ref {
  public:
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, int loops = 1);
    // Frames looked up by name in the sprite-frame cache; names not cached are skipped with a log line.
    static Animation* createWithFrameNames(const std::vector<std::string>& frameNames, float delayPerUnit,
                                           int loops = 1);
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, int loops);

    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    int getLoops() const { return loops_; }
    float getDuration() const { return delayPerUnit_ * static_cast<float>(frames_.size()); }
    // Whether the sprite goes back to its first picture when the animation ends (default: no, the
    // last frame stays).
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }

  private:
    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0;
    int loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

// Animations shared by name.
class AnimationCache {
  public:
    static AnimationCache& get();
    void addAnimation(Animation* animation, const std::string& name);  // retains
    Animation* getAnimation(const std::string& name) const;            // null when absent
    void removeAnimation(const std::string& name);
    void removeAllAnimations();

  private:
    std::map<std::string, RefPtr<Animation>> animations_;
};

}  // namespace ke
