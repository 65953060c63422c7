#include "engine/core/sprite.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <unordered_map>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/renderer.h"

namespace ke {
namespace {

std::unordered_map<std::string, Size>& pictureSizes() {
    static std::unordered_map<std::string, Size> sizes;
    return sizes;
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool validSize(const std::string& name, const std::string& path, uint32_t width, uint32_t height,
               Size* size) {
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        log("picture '%s': %s has a bad size %ux%u", name.c_str(), path.c_str(), width, height);
        return false;
    }
    *size = {static_cast<float>(width), static_cast<float>(height)};
    return true;
}

// A PNG starts with its 8-byte signature and then the IHDR chunk: length 13, "IHDR", width and
// height as 32-bit big-endian numbers of at most 2^31 - 1.
bool readPngSize(const std::string& name, const std::string& path, std::istream& in, Size* size) {
    static constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::array<uint8_t, 24> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.gcount() != static_cast<std::streamsize>(header.size())) {
        log("picture '%s': %s is too short for a PNG header", name.c_str(), path.c_str());
        return false;
    }
    if (!std::equal(kSignature.begin(), kSignature.end(), header.begin())) {
        log("picture '%s': %s is not a PNG file", name.c_str(), path.c_str());
        return false;
    }
    if (bigEndian32(&header[8]) != 13 || std::memcmp(&header[12], "IHDR", 4) != 0) {
        log("picture '%s': %s has no IHDR header", name.c_str(), path.c_str());
        return false;
    }
    return validSize(name, path, bigEndian32(&header[16]), bigEndian32(&header[20]), size);
}

// A JPEG is a chain of marked segments after its start-of-image marker (FF D8); the first
// start-of-frame segment (C0..CF but for C4 tables, C8 and CC) carries the height and the width
// as 16-bit big-endian numbers after a precision byte. Any other segment is skipped by its length.
bool readJpegSize(const std::string& name, const std::string& path, std::istream& in, Size* size) {
    auto fault = [&](const char* what) {
        log("picture '%s': %s %s", name.c_str(), path.c_str(), what);
        return false;
    };
    in.seekg(2);  // past the start-of-image marker the caller has seen
    for (;;) {
        int marker = in.get();
        if (marker != 0xFF) {
            return fault(marker == EOF ? "ends before its JPEG frame header" : "is a broken JPEG file");
        }
        while (marker == 0xFF) {  // any number of fill bytes may stand before a marker
            marker = in.get();
        }
        if (marker == EOF) {
            return fault("ends before its JPEG frame header");
        }
        // Markers without a segment: restart markers and a stray start-of-image.
        if ((marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) {
            return fault("has no JPEG frame header before its image data");
        }
        std::array<uint8_t, 7> head{};
        in.read(reinterpret_cast<char*>(head.data()), 2);
        if (in.gcount() != 2) {
            return fault("ends before its JPEG frame header");
        }
        const uint32_t length = (uint32_t{head[0]} << 8) | head[1];
        if (length < 2) {
            return fault("is a broken JPEG file");
        }
        const bool frameHeader =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            in.read(reinterpret_cast<char*>(head.data() + 2), 5);
            if (length < 7 || in.gcount() != 5) {
                return fault("ends before its JPEG frame header");
            }
            const uint32_t height = (uint32_t{head[3]} << 8) | head[4];
            const uint32_t width = (uint32_t{head[5]} << 8) | head[6];
            return validSize(name, path, width, height, size);
        }
        in.seekg(length - 2, std::ios::cur);
        if (!in) {
            return fault("ends before its JPEG frame header");
        }
    }
}

// Pictures are PNG or JPEG, told apart by their first bytes, whatever the file's name says.
bool readPictureSize(const std::string& name, const std::string& path, Size* size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("picture '%s': cannot open %s", name.c_str(), path.c_str());
        return false;
    }
    std::array<uint8_t, 2> start{};
    in.read(reinterpret_cast<char*>(start.data()), start.size());
    const bool jpeg = in.gcount() == 2 && start[0] == 0xFF && start[1] == 0xD8;
    in.clear();
    in.seekg(0);
    return jpeg ? readJpegSize(name, path, in, size) : readPngSize(name, path, in, size);
}

}  // namespace

// --- SpriteFrame

SpriteFrame* SpriteFrame::create(const std::string& picture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    auto* frame = new SpriteFrame();
    if (!frame->init(picture, rect, rotated, offset, originalSize)) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool SpriteFrame::init(const std::string& picture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    if (picture.empty() || rect.size.width < 0 || rect.size.height < 0) {
        log("sprite frame: '%s' with a %gx%g rectangle refused", picture.c_str(), rect.size.width,
            rect.size.height);
        return false;
    }
    picture_ = picture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    const Size trimmed = rotated ? Size(rect.size.height, rect.size.width) : rect.size;
    originalSize_ = originalSize.width > 0 && originalSize.height > 0 ? originalSize : trimmed;
    return true;
}

// --- SpriteFrameCache

SpriteFrameCache& SpriteFrameCache::get() {
    static SpriteFrameCache cache;
    return cache;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) {
        log("sprite frame cache: null frame for '%s' ignored", name.c_str());
        return;
    }
    frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    const auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeAllSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
}

bool SpriteFrameCache::isSheetLoaded(const std::string& sheet) const {
    return std::find(loadedSheets_.begin(), loadedSheets_.end(), sheet) != loadedSheets_.end();
}

void SpriteFrameCache::markSheetLoaded(const std::string& sheet) {
    if (!isSheetLoaded(sheet)) {
        loadedSheets_.push_back(sheet);
    }
}

// --- PictureInfo

bool PictureInfo::sizeOf(const std::string& picture, Size* size) {
    const std::string path = Files::get().resolve(picture);
    if (path.empty()) {
        log("picture '%s': not found in the search paths", picture.c_str());
        return false;
    }
    auto& sizes = pictureSizes();
    if (const auto it = sizes.find(path); it != sizes.end()) {
        if (size) {
            *size = it->second;
        }
        return true;
    }
    Size read;
    if (!readPictureSize(picture, path, &read)) {
        return false;
    }
    sizes.emplace(path, read);
    if (size) {
        *size = read;
    }
    return true;
}

void PictureInfo::clearCache() {
    pictureSizes().clear();
}

// --- Sprite

Sprite* Sprite::create() {
    return makeAutoreleased<Sprite>();
}

Sprite* Sprite::create(const std::string& pictureFile) {
    auto* sprite = new Sprite();
    if (!sprite->initWithFile(pictureFile)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* sprite = new Sprite();
    if (!sprite->initWithSpriteFrame(frame)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::get().getSpriteFrameByName(frameName);
    if (!frame) {
        log("sprite: no sprite frame named '%s'", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

bool Sprite::initWithFile(const std::string& pictureFile) {
    Size size;
    if (!init() || !PictureInfo::sizeOf(pictureFile, &size)) {
        return false;
    }
    setSpriteFrame(SpriteFrame::create(pictureFile, {0, 0, size.width, size.height}));
    return frame_ != nullptr;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("sprite: created with a null sprite frame");
        return false;
    }
    if (!init()) {
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("sprite '%s': null sprite frame ignored", getName().c_str());
        return;
    }
    frame_ = frame;
    setContentSize(frame->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::get().getSpriteFrameByName(frameName);
    if (!frame) {
        log("sprite '%s': no sprite frame named '%s'; keeping the old frame", getName().c_str(),
            frameName.c_str());
        return;
    }
    setSpriteFrame(frame);
}

void Sprite::draw(Renderer& renderer, const AffineTransform& world, uint8_t opacity) {
    if (!frame_) {
        return;
    }
    const Size& original = frame_->getOriginalSize();
    const Size& content = getContentSize();
    if (original.width <= 0 || original.height <= 0) {
        return;
    }
    // The trimmed pixels sit inside the untrimmed frame at its offset; a sprite whose content
    // size was changed stretches the whole frame over it.
    const Rect& rect = frame_->getRect();
    const Size trimmed = frame_->isRotated() ? Size(rect.size.height, rect.size.width) : rect.size;
    const float sx = content.width / original.width;
    const float sy = content.height / original.height;
    const Vec2& offset = frame_->getOffset();
    PictureDraw draw;
    draw.picture = frame_->getPicture();
    draw.sourceRect = rect;
    draw.rotated = frame_->isRotated();
    draw.destRect = {((original.width - trimmed.width) / 2 + offset.x) * sx,
                     ((original.height - trimmed.height) / 2 + offset.y) * sy, trimmed.width * sx,
                     trimmed.height * sy};
    draw.flippedX = flippedX_;
    draw.world = world;
    draw.color = getColor();
    draw.opacity = opacity;
    renderer.drawPicture(draw);
}

// --- Animation

Animation* Animation::create(const std::vector<SpriteFrame*>& frames, float delayPerUnit, int loops) {
    auto* animation = new Animation();
    if (!animation->init(frames, delayPerUnit, loops)) {
        delete animation;
        return nullptr;
    }
    animation->autorelease();
    return animation;
}

Animation* Animation::createWithFrameNames(const std::vector<std::string>& frameNames, float delayPerUnit,
                                           int loops) {
    std::vector<SpriteFrame*> frames;
    for (const std::string& name : frameNames) {
        if (SpriteFrame* frame = SpriteFrameCache::get().getSpriteFrameByName(name)) {
            frames.push_back(frame);
        } else {
            log("animation: no sprite frame named '%s'; skipped", name.c_str());
        }
    }
    return create(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, int loops) {
    if (!(delayPerUnit >= 0)) {
        log("animation: delay per frame %g refused", delayPerUnit);
        return false;
    }
    frames_.clear();
    for (SpriteFrame* frame : frames) {
        if (frame) {
            frames_.emplace_back(frame);
        }
    }
    if (frames_.empty()) {
        log("animation: no frames to show");
        return false;
    }
    delayPerUnit_ = delayPerUnit;
    loops_ = loops;
    return true;
}

// --- AnimationCache

AnimationCache& AnimationCache::get() {
    static AnimationCache cache;
    return cache;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) {
        log("animation cache: null animation for '%s' ignored", name.c_str());
        return;
    }
    animations_[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    const auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second.get();
}

void AnimationCache::removeAnimation(const std::string& name) {
    animations_.erase(name);
}

void AnimationCache::removeAllAnimations() {
    animations_.clear();
}

}  // namespace ke
