/*
 * Turns picture files and named sheet frames into sprites that hand the renderer one picture draw
 * each, and groups frames into timed animations. For a plain file, the pixel size comes from the
 * file's header and makes a frame covering the whole picture; that frame then sets the sprite's
 * content size. Frames, animations and picture sizes are kept in process-wide caches that hold
 * their entries until they are removed. Lookups by name only consult the frame cache, so a sheet's
 * frames must be added before sprites or animations ask for them.
 */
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

// Keyed by resolved path, not by the name asked for, so two names that lead to the same file share
// one entry.
std::unordered_map<std::string, Size>& pictureSizes() {
    static std::unordered_map<std::string, Size> sizes;
    return sizes;
}

// The most significant byte comes first: 00 00 01 E0 gives 480. Each byte is widened to uint32_t
// before its shift, since a plain uint8_t would become a signed int and a top byte of 80 or more
// would reach its sign bit.
uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint32_t bigEndian16(const uint8_t* p) {
    return (uint32_t{p[0]} << 8) | uint32_t{p[1]};
}

bool isPng(const uint8_t* header, std::streamsize length) {
    static constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // The length is tested first: the buffer is zero-filled, and only the bytes really read may
    // count as a signature.
    return length >= static_cast<std::streamsize>(kSignature.size()) &&
           std::equal(kSignature.begin(), kSignature.end(), header);
}

// A JPEG starts with the start-of-image marker FF D8 and a third FF that opens its first segment.
bool isJpeg(const uint8_t* header, std::streamsize length) {
    return length >= 3 && header[0] == 0xFF && header[1] == 0xD8 && header[2] == 0xFF;
}

bool acceptSize(const std::string& name, const std::string& path, uint32_t width, uint32_t height,
                Size* size) {
    // Zero sides are refused here, so a size that reaches the cache has two positive sides. The
    // upper limit is PNG's own; a JPEG's 16-bit sides cannot reach it.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu) {
        log("picture '%s': %s has a bad size %ux%u", name.c_str(), path.c_str(), width, height);
        return false;
    }
    *size = {static_cast<float>(width), static_cast<float>(height)};
    return true;
}

// After its 8-byte signature a PNG has the IHDR chunk: length 13, "IHDR", width and height as
// 32-bit big-endian numbers of at most 2^31 - 1.
bool readPngSize(const std::string& name, const std::string& path, const uint8_t* header,
                 std::streamsize length, Size* size) {
    // The height ends at byte 24: 8 of signature, 4 of chunk length, 4 of chunk type, then 4 each
    // for width and height.
    if (length < 24) {
        log("picture '%s': %s is too short for a PNG header", name.c_str(), path.c_str());
        return false;
    }
    if (bigEndian32(&header[8]) != 13 || std::memcmp(&header[12], "IHDR", 4) != 0) {
        log("picture '%s': %s has no IHDR header", name.c_str(), path.c_str());
        return false;
    }
    return acceptSize(name, path, bigEndian32(&header[16]), bigEndian32(&header[20]), size);
}

// A JPEG is a chain of segments, each a marker FF xx and, for most, a 16-bit big-endian length
// that counts itself. The size is in the first start-of-frame segment (C0 to CF but C4, C8 and
// CC): a precision byte, then height and width as 16-bit big-endian numbers.
bool readJpegSize(const std::string& name, const std::string& path, std::ifstream& in, Size* size) {
    // The caller's 24-byte read may have run into the end of a small file; the stream's failure
    // bits must go before reading can carry on.
    in.clear();
    // Skips only FF D8. The third byte that identified the file is the FF of the first marker and
    // is read again here.
    in.seekg(2);
    std::array<uint8_t, 2> marker{};
    // Walks from marker to marker until a frame header gives the size. Every break, and a read
    // past the end, leads to the one log line after the loop.
    while (in.read(reinterpret_cast<char*>(marker.data()), marker.size())) {
        if (marker[0] != 0xFF) {
            break;
        }
        const uint8_t kind = marker[1];
        if (kind == 0xFF) {  // a fill byte before the marker
            // Steps back one byte so that the second FF can open the next pair: FF FF C0 is read
            // as FF FF, then as FF C0.
            in.seekg(-1, std::ios::cur);
            continue;
        }
        if (kind == 0x01 || (kind >= 0xD0 && kind <= 0xD7)) {  // markers without a length
            continue;
        }
        if (kind == 0xD9 || kind == 0xDA) {  // end of image, or the picture data: no frame came
            break;
        }
        std::array<uint8_t, 7> segment{};
        if (!in.read(reinterpret_cast<char*>(segment.data()), 2)) {
            break;
        }
        const uint32_t length = bigEndian16(segment.data());
        // The length includes its own two bytes, so less than 2 is malformed, and the unsigned
        // length - 2 below would wrap to a huge skip.
        if (length < 2) {
            break;
        }
        const bool frame = kind >= 0xC0 && kind <= 0xCF && kind != 0xC4 && kind != 0xC8 && kind != 0xCC;
        if (frame) {
            // Seven bytes are needed: the length (2), the precision (1), the height (2) and the
            // width (2). The first two are already in the buffer, so five more follow them.
            if (length < 7 || !in.read(reinterpret_cast<char*>(segment.data() + 2), 5)) {
                break;
            }
            // Height is stored before width, so the width is taken from offset 5 and the height
            // from offset 3.
            return acceptSize(name, path, bigEndian16(&segment[5]), bigEndian16(&segment[3]), size);
        }
        // Two bytes of the segment are already consumed: a length of 16 skips 14. Jumping over the
        // whole body also passes by an embedded thumbnail, whose own frame header would give the
        // wrong size. A skip beyond the end makes the next read fail.
        in.seekg(length - 2, std::ios::cur);
    }
    log("picture '%s': %s is a JPEG without a readable frame header", name.c_str(), path.c_str());
    return false;
}

// PNG and JPEG pictures: the size from the file's header, without decoding the picture.
bool readPictureSize(const std::string& name, const std::string& path, Size* size) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        log("picture '%s': cannot open %s", name.c_str(), path.c_str());
        return false;
    }
    std::array<uint8_t, 24> header{};
    // A file shorter than 24 bytes fails this read but still leaves its bytes in the buffer;
    // gcount tells how many are real. The content, not the file extension, then picks the format.
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    const std::streamsize length = in.gcount();
    if (isPng(header.data(), length)) {
        return readPngSize(name, path, header.data(), length, size);
    }
    if (isJpeg(header.data(), length)) {
        return readJpegSize(name, path, in, size);
    }
    log("picture '%s': %s is neither a PNG nor a JPEG file", name.c_str(), path.c_str());
    return false;
}

}  // namespace

// --- SpriteFrame

SpriteFrame* SpriteFrame::create(const std::string& picture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize) {
    return makeAutoreleased<SpriteFrame>(picture, rect, rotated, offset, originalSize);
}

bool SpriteFrame::init(const std::string& picture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    // A rectangle with a zero side is accepted; only negative sides are refused. The picture file
    // is not looked at here, so a wrong name passes.
    if (picture.empty() || rect.size.width < 0 || rect.size.height < 0) {
        log("sprite frame: '%s' with a %gx%g rectangle refused", picture.c_str(), rect.size.width,
            rect.size.height);
        return false;
    }
    picture_ = picture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // A rotated frame has its sides exchanged in the sheet: a stored rectangle of 40 x 60 is an
    // upright frame of 60 x 40.
    const Size trimmed = rotated ? Size(rect.size.height, rect.size.width) : rect.size;
    // The given size counts only when both sides are positive; otherwise the trimmed size replaces
    // both, not just the missing side.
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

// The pointer is the cache's own reference: a caller that keeps it past a removal must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    const auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

// The sheet marks go with the frames; if they stayed, a loader asking isSheetLoaded would skip
// sheets whose frames are gone.
void SpriteFrameCache::removeAllSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
}

bool SpriteFrameCache::isSheetLoaded(const std::string& sheet) const {
    return std::find(loadedSheets_.begin(), loadedSheets_.end(), sheet) != loadedSheets_.end();
}

// Only records the name, once however often it is called; the frames are added separately through
// addSpriteFrame.
void SpriteFrameCache::markSheetLoaded(const std::string& sheet) {
    if (!isSheetLoaded(sheet)) {
        loadedSheets_.push_back(sheet);
    }
}

// --- PictureInfo

bool PictureInfo::sizeOf(const std::string& picture, Size* size) {
    // The size argument may be null, which makes this a check that the picture exists and has a
    // readable header. Failures are not cached, so each further call tries the file again.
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
    // On failure the sprite is deleted before autorelease is reached; once in the pool it would be
    // released a second time.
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
    // The frame covers the whole picture, unrotated and without offset, and takes its original
    // size from the rectangle. It belongs to this sprite and is not entered in the frame cache.
    setSpriteFrame(SpriteFrame::create(pictureFile, {0, 0, size.width, size.height}));
    // setSpriteFrame ignores a null frame, so the member tells whether the frame could be made.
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

// Replaces any content size set earlier, so a stretched sprite must be given its size again after
// a frame change. A null frame leaves both the picture and the size alone.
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
    // Guards the divisions below: a frame made from an empty rectangle without an original size
    // has zero sides.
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
    // Works from the content box's lower left corner. For an original of 100 x 80, trimmed to 60 x
    // 40 with offset (10, -5), x is 20 + 10 = 30 and y is 20 - 5 = 15. With the content width set
    // to 200, sx is 2, so x becomes 60 and the width 120.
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
    return makeAutoreleased<Animation>(frames, delayPerUnit, loops);
}

// A skipped name shortens the animation instead of leaving a gap: five names with one missing, at
// 0.1 s each, last 0.4 s.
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
    // Written as a negated comparison so that NaN is refused along with negative delays; zero is
    // allowed.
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
    // Tested after null entries are dropped, so an animation that passed init has at least one
    // frame, none of them null.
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

// Everyone asking for a name gets the same object, so changing its restore flag changes it for all
// of them.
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
