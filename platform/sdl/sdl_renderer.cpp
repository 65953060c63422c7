#include "platform/sdl/sdl_renderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "platform/sdl/picture_file.h"
#include "platform/sdl/texture_pixels.h"

namespace sdl {
namespace {

// Text is rendered once at its size on the frame; a label scaled by an action stretches that.
constexpr int kMaxTextPixels = 512;
// Rendered lines not drawn for this many frames are let go (a score that changes every frame
// would otherwise keep a texture for every value it ever showed).
constexpr uint64_t kTextLineFrames = 120;
constexpr uint64_t kTextSweepEvery = 60;
// Below this a picture covers no pixel worth a copy.
constexpr float kMinPixels = 0.01f;
// Turns smaller than this are float noise: the picture is copied straight.
constexpr double kStraightDegrees = 0.01;
// A picture or a line of text shown more than this much larger than its pixels is blended between
// them as it is enlarged (a panorama in a scope, a backdrop on a large screen, a growing number);
// one shown at its own size or smaller keeps its exact pixels.
constexpr float kSmoothAbove = 1.05f;

float lengthOf(const SDL_FPoint& v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

bool isEmpty(const SDL_Rect& rect) {
    return rect.w <= 0 || rect.h <= 0;
}

// Every pixel of a 32-bit surface with an alpha channel fully opaque, read through its own mask.
bool allOpaque(SDL_Surface* surface) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    const uint32_t alpha = surface->format->Amask;
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                            static_cast<size_t>(y) * surface->pitch);
        for (int x = 0; x < surface->w; ++x) {
            if ((row[x] & alpha) != alpha) {
                opaque = false;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    return opaque;
}

// How a decoded picture is read before it becomes a texture.
enum class Reading {
    kPlain,    // no alpha channel, no palette: opaque without looking
    kAlpha,    // 32-bit with an alpha channel: its opacity read in place
    kPalette,  // a palette whose every colour is opaque and no colour key: opaque
    kArgb,     // anything else (a colour key, a see-through palette colour, 16-bit): read as ARGB
};

Reading readingOf(SDL_Surface* decoded) {
    const SDL_PixelFormat* format = decoded->format;
    if (SDL_HasColorKey(decoded)) {
        return Reading::kArgb;
    }
    if (format->palette) {
        const SDL_Palette* palette = format->palette;
        const bool solid = std::all_of(palette->colors, palette->colors + palette->ncolors,
                                       [](const SDL_Color& c) { return c.a == 0xFF; });
        return solid && format->BytesPerPixel == 1 ? Reading::kPalette : Reading::kArgb;
    }
    if (format->BytesPerPixel == 3 || format->BytesPerPixel == 4) {
        if (format->Amask == 0) {
            return Reading::kPlain;
        }
        return format->BytesPerPixel == 4 ? Reading::kAlpha : Reading::kArgb;
    }
    return Reading::kArgb;
}

// Converts source into the pixels of a texture of format into. A palette is not something SDL
// converts pixel by pixel: it is blitted, unblended, into a surface over those pixels.
bool convertInto(SDL_Surface* source, Uint32 into, void* pixels, int pitch) {
    if (!source->format->palette) {
        return copyTexturePixels(source->w, source->h, source->format->format, source->pixels, source->pitch,
                                 into, pixels, pitch);
    }
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormatFrom(pixels, source->w, source->h, 32, pitch, into);
    if (!target) {
        return false;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    const bool blitted = SDL_BlitSurface(source, nullptr, target, nullptr) == 0;
    SDL_FreeSurface(target);
    return blitted;
}

// Pictures' pixels freed in the middle of the heap would otherwise stay with the program until
// something of the same size comes along (the contact sheet at the end of the tour is larger
// than any of them); they are handed back to the system at once.
void giveBackFreedPixels() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return lines;
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlRenderer::~SdlRenderer() {
    for (auto& [path, texture] : textures_) {
        if (texture.texture) {
            SDL_DestroyTexture(texture.texture);
        }
        SDL_FreeSurface(texture.indexed);
    }
    for (auto& [key, line] : lines_) {
        SDL_DestroyTexture(line.texture);
    }
    for (auto& [key, font] : fonts_) {
        if (font) {
            TTF_CloseFont(font);
        }
    }
    giveBackFreedPixels();
}

// --- frame

void SdlRenderer::beginFrame(const ke::Size& designSize) {
    (void)designSize;
    const ke::Director& director = ke::Director::get();
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    const float frameWidth = director.getFrameSize().width;
    // The output may have more pixels than the frame (a high-density window): scale up to it.
    scale_ = director.getContentScale() * (frameWidth > 0 ? static_cast<float>(width) / frameWidth : 1.0f);
    frameHeight_ = static_cast<float>(height);
    ++frame_;
    const void* scene = director.getRunningScene();
    sceneChanged_ = scene != scene_;
    scene_ = scene;
    if (sceneChanged_) {
        sceneFrame_ = frame_;
    }
    clips_.clear();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    constexpr SDL_Color kBlack{0, 0, 0, 255};
    if (holding()) {
        held_.holdClear(kBlack);
    } else {
        clearTo(kBlack);
    }
}

void SdlRenderer::clearTo(const SDL_Color& colour) {
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, colour.a);
    SDL_RenderClear(renderer_);
}

void SdlRenderer::drawHeld() {
    if (const std::optional<SDL_Color> colour = held_.takeClear()) {
        clearTo(*colour);
    }
    if (!held_.holdsDims()) {
        return;
    }
    // What SDL has queued lies below the dims: it must be on the surface first.
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) {
        held_.dropAll();
        return;
    }
    held_.layDims({static_cast<uint32_t*>(target_->pixels), target_->pitch, target_->w, target_->h});
    if (SDL_MUSTLOCK(target_)) {
        SDL_UnlockSurface(target_);
    }
}

bool SdlRenderer::coversFrame(const SDL_Rect& rect) const {
    // Whole pixels, and only where no clip narrows the frame.
    const SDL_Rect frame{0, 0, target_->w, target_->h};
    SDL_Rect covered{};
    if (!clips_.empty() &&
        !(SDL_IntersectRect(&frame, &clips_.back(), &covered) && SDL_RectEquals(&covered, &frame))) {
        return false;
    }
    return SDL_IntersectRect(&frame, &rect, &covered) && SDL_RectEquals(&covered, &frame);
}

void SdlRenderer::endFrame() {
    if (holding()) {
        drawHeld();
    }
    // A new scene has drawn its first frame: what it did not draw belonged to the scenes before
    // (a game's backgrounds and sheets add up to more than the whole run may hold at once), and
    // is kept only within the allowance.
    if (sceneChanged_) {
        releaseUndrawnPictures();
    }
    if (frame_ % kTextSweepEvery != 0) {
        return;
    }
    for (auto it = lines_.begin(); it != lines_.end();) {
        if (it->second.lastFrame + kTextLineFrames < frame_) {
            SDL_DestroyTexture(it->second.texture);
            it = lines_.erase(it);
        } else {
            ++it;
        }
    }
}

SDL_FPoint SdlRenderer::toPixels(const ke::Vec2& design) const {
    return {design.x * scale_, frameHeight_ - design.y * scale_};
}

// --- pictures

size_t SdlRenderer::getHeldPictureCount() const {
    size_t held = 0;
    for (const auto& [path, texture] : textures_) {
        held += texture.texture || texture.indexed ? 1 : 0;
    }
    return held;
}

size_t SdlRenderer::Texture::textureBytes() const {
    return texture ? static_cast<size_t>(width) * static_cast<size_t>(height) * 4 : 0;
}

size_t SdlRenderer::Texture::bytes() const {
    return textureBytes() +
           (indexed ? static_cast<size_t>(indexed->pitch) * static_cast<size_t>(indexed->h) : 0);
}

void SdlRenderer::setPictureBytes(size_t bytes) {
    pictureBytes_ = bytes;
    releaseUndrawnPictures();
}

void SdlRenderer::forget(std::unordered_map<std::string, Texture>::iterator found) {
    Texture* gone = &found->second;
    std::erase_if(pictureNames_, [gone](const auto& entry) { return entry.second == gone; });
    heldBytes_ -= gone->bytes();
    if (gone->texture) {
        SDL_DestroyTexture(gone->texture);
    }
    SDL_FreeSurface(gone->indexed);
    textures_.erase(found);
}

void SdlRenderer::releaseUndrawnPictures(size_t room) {
    if (heldBytes_ + room <= pictureBytes_) {
        return;
    }
    // Pictures of earlier scenes, the largest first: a game's backdrops and sheets cost the most
    // to hold, while the small pieces (the results board's digits, the buttons) come back on
    // screen after screen. Among equals the least recently drawn go first (by path among those
    // drawn last in the same frame, so that every run lets go of the same ones).
    struct Earlier {
        size_t bytes;
        uint64_t lastFrame;
        std::string path;
    };
    std::vector<Earlier> earlier;
    for (const auto& [path, texture] : textures_) {
        if ((texture.texture || texture.indexed) && texture.lastFrame < sceneFrame_) {
            earlier.push_back({texture.bytes(), texture.lastFrame, path});
        }
    }
    std::sort(earlier.begin(), earlier.end(), [](const Earlier& a, const Earlier& b) {
        return std::tie(b.bytes, a.lastFrame, a.path) < std::tie(a.bytes, b.lastFrame, b.path);
    });
    const size_t before = heldBytes_;
    const auto fits = [&] { return heldBytes_ + room <= pictureBytes_; };
    // Palette pictures go to their palette form first, and are let go of last: holding one costs
    // a quarter of its texture, and bringing it back a copy, not a decode.
    for (const Earlier& picture : earlier) {
        Texture& texture = textures_.find(picture.path)->second;
        if (!fits() && texture.indexed && texture.texture) {
            heldBytes_ -= texture.textureBytes();
            SDL_DestroyTexture(std::exchange(texture.texture, nullptr));
        }
    }
    for (const bool palette : {false, true}) {
        for (const Earlier& picture : earlier) {
            const auto found = textures_.find(picture.path);
            if (!fits() && found != textures_.end() && (found->second.indexed != nullptr) == palette) {
                forget(found);
            }
        }
    }
    if (heldBytes_ != before) {
        giveBackFreedPixels();
    }
}

void SdlRenderer::makeTexture(SDL_Surface* decoded, Texture& texture) {
    // Whether every pixel is opaque is read from the decoded picture itself where it can be: a
    // large backdrop then takes one copy besides the decoded one, converted straight into the
    // texture's own memory. Only the rare picture with a colour key, a see-through palette colour
    // or 16-bit pixels is read as ARGB first.
    const Reading reading = readingOf(decoded);
    SDL_Surface* argb =
        reading == Reading::kArgb ? SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (reading == Reading::kArgb && !argb) {
        return;
    }
    SDL_Surface* source = argb ? argb : decoded;
    texture.opaque = reading == Reading::kPlain || reading == Reading::kPalette || allOpaque(source);
    // An opaque picture is copied row by row, not blended.
    const Uint32 into = texture.opaque ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Texture* made = streamingTextureOf(source, into)) {
        texture.texture = made;
        texture.width = source->w;
        texture.height = source->h;
    }
    SDL_FreeSurface(argb);
}

SDL_Texture* SdlRenderer::streamingTextureOf(SDL_Surface* source, Uint32 into) {
    SDL_Texture* made = SDL_CreateTexture(renderer_, into, SDL_TEXTUREACCESS_STREAMING, source->w, source->h);
    void* pixels = nullptr;
    int pitch = 0;
    if (made && SDL_LockTexture(made, nullptr, &pixels, &pitch) == 0) {
        const bool converted = convertInto(source, into, pixels, pitch);
        SDL_UnlockTexture(made);
        if (converted) {
            return made;
        }
    }
    if (made) {
        SDL_DestroyTexture(made);
    }
    return nullptr;
}

void SdlRenderer::makeRoom(size_t bytes) {
    if (frame_ != sceneFrame_) {
        releaseUndrawnPictures(bytes);
    }
}

void SdlRenderer::decodePicture(const std::string& path, Texture& texture) {
    ++decodes_;
    std::string fault;
    SDL_Surface* decoded = loadPictureFile(path, &fault);
    if (!decoded) {
        ke::log("%s: cannot decode the picture (%s); not drawn", path.c_str(), fault.c_str());
        return;
    }
    // Room for the texture is made before it is: the decoded picture and its texture are the
    // most this renderer ever holds at once.
    makeRoom(static_cast<size_t>(decoded->w) * static_cast<size_t>(decoded->h) * 4);
    makeTexture(decoded, texture);
    if (!texture.texture) {
        ke::log("%s: cannot make a texture of the picture (%s); not drawn", path.c_str(), SDL_GetError());
    } else if (texture.opaque && decoded->format->palette) {
        texture.indexed = std::exchange(decoded, nullptr);
    }
    heldBytes_ += texture.bytes();
    SDL_FreeSurface(decoded);
}

void SdlRenderer::remakeTexture(Texture& texture) {
    makeRoom(static_cast<size_t>(texture.indexed->w) * static_cast<size_t>(texture.indexed->h) * 4);
    makeTexture(texture.indexed, texture);
    heldBytes_ += texture.textureBytes();
}

const SdlRenderer::Texture* SdlRenderer::picture(const std::string& name) {
    Texture* texture = nullptr;
    if (const auto known = pictureNames_.find(name); known != pictureNames_.end()) {
        texture = known->second;
    } else {
        const std::string path = ke::Files::get().resolve(name);
        // A missing picture is keyed by its name, so that it is reported once and looked for once.
        auto [slot, added] = textures_.try_emplace(path.empty() ? "?" + name : path);
        texture = &slot->second;
        if (added && path.empty()) {
            ke::log("picture '%s': file not found; not drawn", name.c_str());
        } else if (added) {
            decodePicture(path, *texture);
        }
        pictureNames_.emplace(name, texture);
    }
    texture->lastFrame = frame_;
    if (!texture->texture && texture->indexed) {
        remakeTexture(*texture);
    }
    return texture;
}

void SdlRenderer::drawPicture(const ke::PictureDraw& draw) {
    const Texture* texture = picture(draw.picture);
    if (!texture->texture) {
        return;
    }
    SDL_Rect src{0, 0, texture->width, texture->height};
    if (draw.sourceRect.size.width > 0 && draw.sourceRect.size.height > 0) {
        const ke::Rect& r = draw.sourceRect;
        const int x0 = std::clamp(static_cast<int>(std::lround(r.getMinX())), 0, texture->width);
        const int y0 = std::clamp(static_cast<int>(std::lround(r.getMinY())), 0, texture->height);
        const int x1 = std::clamp(static_cast<int>(std::lround(r.getMaxX())), 0, texture->width);
        const int y1 = std::clamp(static_cast<int>(std::lround(r.getMaxY())), 0, texture->height);
        src = {x0, y0, x1 - x0, y1 - y0};
    }
    if (isEmpty(src)) {
        return;
    }
    drawTexture(texture->texture, src, draw.rotated, draw.destRect, draw.flippedX, draw.world, draw.color,
                draw.opacity, texture->opaque);
}

void SdlRenderer::drawTexture(SDL_Texture* texture, const SDL_Rect& src, bool rotated, const ke::Rect& dest,
                              bool flippedX, const ke::AffineTransform& world, const ke::Color3B& color,
                              uint8_t opacity, bool opaque) {
    if (opacity == 0 || (!clips_.empty() && isEmpty(clips_.back()))) {
        return;
    }
    const SDL_FPoint topLeft = toPixels(world.apply({dest.getMinX(), dest.getMaxY()}));
    const SDL_FPoint topRight = toPixels(world.apply({dest.getMaxX(), dest.getMaxY()}));
    const SDL_FPoint bottomLeft = toPixels(world.apply({dest.getMinX(), dest.getMinY()}));
    // The shown picture's axes on the frame: rightwards and downwards.
    const SDL_FPoint across{topRight.x - topLeft.x, topRight.y - topLeft.y};
    const SDL_FPoint down{bottomLeft.x - topLeft.x, bottomLeft.y - topLeft.y};
    const SDL_FPoint centre{topLeft.x + (across.x + down.x) / 2, topLeft.y + (across.y + down.y) / 2};

    // The source's own axes. A frame stored turned a quarter clockwise in its sheet has its rows
    // running up the shown picture and its columns across it; its horizontal flip is then the
    // source's vertical one.
    SDL_FPoint u = across, v = down;
    bool flipH = flippedX, flipV = false;
    if (rotated) {
        u = {-down.x, -down.y};
        v = across;
        flipH = false;
        flipV = flippedX;
    }
    const float width = lengthOf(u), height = lengthOf(v);
    if (width < kMinPixels || height < kMinPixels) {
        return;
    }
    // A mirrored transform (a negative scale) shows the source flipped about its turned x axis.
    if (u.x * v.y - u.y * v.x < 0) {
        flipV = !flipV;
    }
    const double degrees = std::atan2(u.y, u.x) * 180.0 / M_PI;
    const int flip = (flipH ? SDL_FLIP_HORIZONTAL : 0) | (flipV ? SDL_FLIP_VERTICAL : 0);
    const bool straight = std::fabs(degrees) < kStraightDegrees && flip == 0;

    const bool enlarged =
        width > static_cast<float>(src.w) * kSmoothAbove || height > static_cast<float>(src.h) * kSmoothAbove;
    SDL_SetTextureScaleMode(texture, enlarged ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, opacity);
    // A turned copy leaves corners that must stay see-through, so only a straight one may skip blending.
    SDL_SetTextureBlendMode(texture,
                            opaque && opacity == 255 && straight ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const SDL_FRect rect{centre.x - width / 2, centre.y - height / 2, width, height};
    if (straight) {
        copyVisiblePart(texture, src, rect);
    } else {
        drawHeldIfHolding();
        SDL_RenderCopyExF(renderer_, texture, &src, &rect, degrees, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    }
}

// A picture magnified far beyond the frame (a panorama in a sniper scope) is cut to the part that
// shows before SDL scales it: SDL's software renderer would otherwise scale the whole of it into a
// scratch picture of its full magnified size, hundreds of megabytes for one copy.
void SdlRenderer::copyVisiblePart(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& rect) {
    SDL_Rect area{};
    SDL_GetRendererOutputSize(renderer_, &area.w, &area.h);
    if (!clips_.empty() && !SDL_IntersectRect(&area, &clips_.back(), &area)) {
        return;
    }
    const float left = std::max(rect.x, static_cast<float>(area.x));
    const float top = std::max(rect.y, static_cast<float>(area.y));
    const float right = std::min(rect.x + rect.w, static_cast<float>(area.x + area.w));
    const float bottom = std::min(rect.y + rect.h, static_cast<float>(area.y + area.h));
    if (right <= left || bottom <= top) {
        return;
    }
    if (left == rect.x && top == rect.y && right == rect.x + rect.w && bottom == rect.y + rect.h) {
        copy(texture, src, rect);
        return;
    }
    // Whole source pixels that cover the visible part, and where they land.
    const float perX = static_cast<float>(src.w) / rect.w;
    const float perY = static_cast<float>(src.h) / rect.h;
    const int x0 = std::max(src.x, src.x + static_cast<int>(std::floor((left - rect.x) * perX)));
    const int y0 = std::max(src.y, src.y + static_cast<int>(std::floor((top - rect.y) * perY)));
    const int x1 = std::min(src.x + src.w, src.x + static_cast<int>(std::ceil((right - rect.x) * perX)));
    const int y1 = std::min(src.y + src.h, src.y + static_cast<int>(std::ceil((bottom - rect.y) * perY)));
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const SDL_Rect part{x0, y0, x1 - x0, y1 - y0};
    const SDL_FRect shown{rect.x + static_cast<float>(x0 - src.x) / perX,
                          rect.y + static_cast<float>(y0 - src.y) / perY, static_cast<float>(part.w) / perX,
                          static_cast<float>(part.h) / perY};
    copy(texture, part, shown);
}

void SdlRenderer::copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& rect) {
    if (!copyStraight(texture, src, rect)) {
        drawHeldIfHolding();
        SDL_RenderCopyF(renderer_, texture, &src, &rect);
    }
}

bool SdlRenderer::copyStraight(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& rect) {
    if (!target_ || target_->format->format != SDL_PIXELFORMAT_RGB888) {
        return false;
    }
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    SDL_BlendMode blendMode = SDL_BLENDMODE_NONE;
    Modulation tint;
    Uint32 format = 0;
    int access = 0, width = 0, height = 0;
    SDL_GetTextureScaleMode(texture, &scaleMode);
    SDL_GetTextureBlendMode(texture, &blendMode);
    SDL_GetTextureColorMod(texture, &tint.r, &tint.g, &tint.b);
    SDL_GetTextureAlphaMod(texture, &tint.a);
    SDL_QueryTexture(texture, &format, &access, &width, &height);
    const bool blend = format == SDL_PIXELFORMAT_ARGB8888 && blendMode == SDL_BLENDMODE_BLEND;
    const bool plain = format == SDL_PIXELFORMAT_RGB888 && blendMode == SDL_BLENDMODE_NONE;
    // An enlarged picture untinted (a backdrop, a scope), or a see-through one at about its own size
    // or smaller (the board's pieces and text).
    const bool enlarged = scaleMode == SDL_ScaleModeLinear && (tint.r & tint.g & tint.b & tint.a) == 255;
    const bool nearest = scaleMode == SDL_ScaleModeNearest && blend;
    if ((!enlarged && !nearest) || (!blend && !plain) || access != SDL_TEXTUREACCESS_STREAMING) {
        return false;
    }
    // SDL takes whole pixels of the rectangle, cut towards zero.
    const SDL_Rect to{static_cast<int>(rect.x), static_cast<int>(rect.y), static_cast<int>(rect.w),
                      static_cast<int>(rect.h)};
    // An opaque copy over the whole frame paints every pixel that the held clear or dims would
    // have touched.
    const bool covers = enlarged && plain && coversFrame(to);
    if (!covers) {
        drawHeldIfHolding();
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        return false;
    }
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) {
        SDL_UnlockTexture(texture);
        return false;
    }
    SDL_Rect clip{0, 0, target_->w, target_->h};
    if (!clips_.empty()) {
        SDL_IntersectRect(&clip, &clips_.back(), &clip);
    }
    const PixelRows picture{static_cast<uint32_t*>(pixels), pitch, width, height};
    const PixelRows frame{static_cast<uint32_t*>(target_->pixels), target_->pitch, target_->w, target_->h};
    const bool drawn = enlarged ? enlarged_.draw(picture, src, rect, frame, clip, blend)
                                : nearest_.draw(picture, src, to, frame, clip, tint);
    if (drawn && covers) {
        held_.dropAll();
    }
    if (SDL_MUSTLOCK(target_)) {
        SDL_UnlockSurface(target_);
    }
    SDL_UnlockTexture(texture);
    return drawn;
}

// --- rectangles and clips

void SdlRenderer::drawRect(const ke::Rect& local, const ke::AffineTransform& world,
                           const ke::Color4B& color) {
    if (color.a == 0 || (!clips_.empty() && isEmpty(clips_.back()))) {
        return;
    }
    const SDL_FPoint corners[4] = {
        toPixels(world.apply({local.getMinX(), local.getMinY()})),
        toPixels(world.apply({local.getMaxX(), local.getMinY()})),
        toPixels(world.apply({local.getMaxX(), local.getMaxY()})),
        toPixels(world.apply({local.getMinX(), local.getMaxY()})),
    };
    SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (world.b == 0 && world.c == 0) {
        const float x0 = std::min(corners[0].x, corners[2].x), x1 = std::max(corners[0].x, corners[2].x);
        const float y0 = std::min(corners[0].y, corners[2].y), y1 = std::max(corners[0].y, corners[2].y);
        if (target_ && color.a < 255) {
            const int left = static_cast<int>(std::lround(x0)), top = static_cast<int>(std::lround(y0));
            blendRect({left, top, static_cast<int>(std::lround(x1)) - left,
                       static_cast<int>(std::lround(y1)) - top},
                      color);
            return;
        }
        const SDL_FRect rect{x0, y0, x1 - x0, y1 - y0};
        // An opaque fill of the whole frame is a clear to its colour (SDL fills whole pixels of
        // the rectangle, cut towards zero): it covers whatever is held, and is held itself.
        if (holding() && color.a == 255 &&
            coversFrame({static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(rect.w),
                         static_cast<int>(rect.h)})) {
            held_.dropAll();
            held_.holdClear({color.r, color.g, color.b, color.a});
            return;
        }
        drawHeldIfHolding();
        if (target_ && color.a == 255) {
            fillOpaque(rect, color);
            return;
        }
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        SDL_RenderFillRectF(renderer_, &rect);
        return;
    }
    drawHeldIfHolding();
    if (target_) {
        blendQuad(corners, color);
        return;
    }
    // A turned rectangle: two triangles.
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        vertices[i].position = corners[i];
        vertices[i].color = {color.r, color.g, color.b, color.a};
        vertices[i].tex_coord = {0, 0};
    }
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer_, nullptr, vertices, 4, indices, 6);
}

void SdlRenderer::fillOpaque(const SDL_FRect& rect, const ke::Color4B& color) {
    // SDL's software renderer fills whole pixels of the rectangle, cut towards zero, at least one
    // each way, within the clip, in the colour it maps for the surface.
    const SDL_Rect whole{static_cast<int>(rect.x), static_cast<int>(rect.y),
                         std::max(static_cast<int>(rect.w), 1), std::max(static_cast<int>(rect.h), 1)};
    SDL_Rect allowed{}, area{};
    if (!targetArea(&allowed) || !SDL_IntersectRect(&allowed, &whole, &area)) {
        return;
    }
    const uint32_t pixel = SDL_MapRGBA(target_->format, color.r, color.g, color.b, color.a);
    // What SDL has queued lies below the fill: it must be on the surface first.
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) {
        return;
    }
    // Plain stores: what is drawn over a panel next finds it in the cache (SDL's own fill streams
    // past it).
    for (int y = area.y; y < area.y + area.h; ++y) {
        uint32_t* row = targetRow(y) + area.x;
        int x = 0;
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi32(static_cast<int>(pixel));
        for (; x + 4 <= area.w; x += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), four);
        }
#endif
        std::fill_n(row + x, area.w - x, pixel);
    }
    if (SDL_MUSTLOCK(target_)) {
        SDL_UnlockSurface(target_);
    }
}

void SdlRenderer::setTargetSurface(SDL_Surface* surface) {
    drawHeldIfHolding();
    // The blend loops know 32-bit pixels with the colour in the low three bytes.
    const bool known = surface && (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                                   surface->format->format == SDL_PIXELFORMAT_ARGB8888);
    target_ = known ? surface : nullptr;
}

bool SdlRenderer::targetArea(SDL_Rect* area) const {
    const SDL_Rect surface{0, 0, target_->w, target_->h};
    if (clips_.empty()) {
        *area = surface;
        return true;
    }
    return SDL_IntersectRect(&surface, &clips_.back(), area) == SDL_TRUE;
}

uint32_t* SdlRenderer::targetRow(int y) const {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target_->pixels) +
                                       static_cast<size_t>(y) * target_->pitch);
}

void SdlRenderer::blendRect(const SDL_Rect& rect, const ke::Color4B& color) {
    SDL_Rect allowed{}, area{};
    if (!targetArea(&allowed) || !SDL_IntersectRect(&allowed, &rect, &area)) {
        return;
    }
    const Tint tint = tintOf(color);
    if (holding()) {
        // Held with the dims before it; a clear still held goes first.
        if (const std::optional<SDL_Color> colour = held_.takeClear()) {
            clearTo(*colour);
        }
        if (held_.holdDim(area, tint)) {
            return;
        }
        drawHeld();
        held_.holdDim(area, tint);
        return;
    }
    // What SDL has queued lies below this rectangle: it must be on the surface first.
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) {
        return;
    }
    for (int y = area.y; y < area.y + area.h; ++y) {
        blendRow(targetRow(y) + area.x, area.w, &tint, 1);
    }
    if (SDL_MUSTLOCK(target_)) {
        SDL_UnlockSurface(target_);
    }
}

void SdlRenderer::blendQuad(const SDL_FPoint (&corners)[4], const ke::Color4B& color) {
    SDL_Rect area{};
    if (!targetArea(&area)) {
        return;
    }
    float top = corners[0].y, bottom = corners[0].y;
    for (const SDL_FPoint& corner : corners) {
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    // Rows and columns whose pixel centres lie inside.
    const int firstRow = std::max(area.y, static_cast<int>(std::ceil(top - 0.5f)));
    const int lastRow = std::min(area.y + area.h, static_cast<int>(std::ceil(bottom - 0.5f))) - 1;
    if (lastRow < firstRow) {
        return;
    }
    SDL_RenderFlush(renderer_);
    if (SDL_MUSTLOCK(target_) && SDL_LockSurface(target_) != 0) {
        return;
    }
    const Tint tint = tintOf(color);
    for (int y = firstRow; y <= lastRow; ++y) {
        const float centre = static_cast<float>(y) + 0.5f;
        float left = 0, right = 0;
        bool crossed = false;
        for (int i = 0; i < 4; ++i) {
            const SDL_FPoint& a = corners[i];
            const SDL_FPoint& b = corners[(i + 1) % 4];
            if ((a.y <= centre) == (b.y <= centre)) {
                continue;  // this edge does not cross the row
            }
            const float x = a.x + (centre - a.y) * (b.x - a.x) / (b.y - a.y);
            left = crossed ? std::min(left, x) : x;
            right = crossed ? std::max(right, x) : x;
            crossed = true;
        }
        if (!crossed) {
            continue;
        }
        const int first = std::max(area.x, static_cast<int>(std::ceil(left - 0.5f)));
        const int last = std::min(area.x + area.w, static_cast<int>(std::ceil(right - 0.5f))) - 1;
        if (last >= first) {
            blendRow(targetRow(y) + first, last - first + 1, &tint, 1);
        }
    }
    if (SDL_MUSTLOCK(target_)) {
        SDL_UnlockSurface(target_);
    }
}

void SdlRenderer::pushClip(const ke::Rect& local, const ke::AffineTransform& world) {
    const ke::Rect box = world.applyToRect(local);
    const SDL_FPoint low = toPixels({box.getMinX(), box.getMaxY()});  // the top-left on the frame
    const SDL_FPoint high = toPixels({box.getMaxX(), box.getMinY()});
    const int x0 = static_cast<int>(std::floor(low.x)), y0 = static_cast<int>(std::floor(low.y));
    const int x1 = static_cast<int>(std::ceil(high.x)), y1 = static_cast<int>(std::ceil(high.y));
    SDL_Rect clip{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (!clips_.empty()) {
        SDL_Rect inner{};
        if (!SDL_IntersectRect(&clip, &clips_.back(), &inner)) {
            inner = {0, 0, 0, 0};
        }
        clip = inner;
    }
    clips_.push_back(clip);
    applyClip();
}

void SdlRenderer::popClip() {
    if (!clips_.empty()) {
        clips_.pop_back();
    }
    applyClip();
}

void SdlRenderer::applyClip() {
    if (clips_.empty()) {
        SDL_RenderSetClipRect(renderer_, nullptr);
    } else if (!isEmpty(clips_.back())) {
        SDL_RenderSetClipRect(renderer_, &clips_.back());
    }
    // An empty clip is not handed to SDL: nothing is drawn while it holds.
}

// --- text

TTF_Font* SdlRenderer::font(const std::string& name, int pixels) {
    auto [known, first] = fontPaths_.try_emplace(name);
    if (first) {
        known->second = ke::Files::get().resolve(name);
        if (known->second.empty()) {
            ke::log("font '%s': file not found; its text is not drawn", name.c_str());
        }
    }
    const std::string& path = known->second;
    if (path.empty()) {
        return nullptr;
    }
    auto [slot, added] = fonts_.try_emplace({path, pixels}, nullptr);
    if (added) {
        slot->second = TTF_OpenFont(path.c_str(), pixels);
        if (!slot->second) {
            ke::log("%s: cannot open the font at %d pixels (%s); its text is not drawn", path.c_str(), pixels,
                    TTF_GetError());
        }
    }
    return slot->second;
}

const SdlRenderer::TextLine* SdlRenderer::textLine(const std::string& fontName, int pixels,
                                                   std::string_view text) {
    std::string key = fontName;
    key += '\0';
    key += std::to_string(pixels);
    key += '\0';
    key += text;
    if (auto found = lines_.find(key); found != lines_.end()) {
        found->second.lastFrame = frame_;
        return &found->second;
    }
    TTF_Font* face = font(fontName, pixels);
    if (!face) {
        return nullptr;
    }
    // Rendered white and tinted when drawn, so one texture serves every colour.
    const std::string line(text);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(face, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!surface) {
        return nullptr;
    }
    // Headless, the line is a texture our own copies can read, with the pixels SDL would give it.
    SDL_Texture* texture = target_ && surface->format->format == SDL_PIXELFORMAT_ARGB8888
                               ? streamingTextureOf(surface, SDL_PIXELFORMAT_ARGB8888)
                               : nullptr;
    if (texture) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    } else {
        texture = SDL_CreateTextureFromSurface(renderer_, surface);
    }
    TextLine made{texture, surface->w, surface->h, frame_};
    SDL_FreeSurface(surface);
    if (!texture) {
        return nullptr;
    }
    return &lines_.emplace(std::move(key), made).first->second;
}

void SdlRenderer::drawText(const ke::TextDraw& draw) {
    // Bitmap-font labels arrive as pictures, one per glyph.
    if (draw.bitmapFont || draw.text.empty() || !(draw.fontSize > 0) || draw.box.width <= 0 ||
        draw.box.height <= 0) {
        return;
    }
    const int pixels = std::clamp(static_cast<int>(std::lround(draw.fontSize * scale_)), 1, kMaxTextPixels);
    const float pointsPerPixel = draw.fontSize / static_cast<float>(pixels);
    const std::vector<std::string_view> lines = splitLines(draw.text);
    const float lineHeight = draw.box.height / static_cast<float>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].empty()) {
            continue;
        }
        const TextLine* line = textLine(draw.font, pixels, lines[i]);
        if (!line) {
            return;
        }
        const float width = static_cast<float>(line->width) * pointsPerPixel;
        const float height = static_cast<float>(line->height) * pointsPerPixel;
        float x = (draw.box.width - width) / 2;
        if (draw.hAlign < 0) {
            x = 0;
        } else if (draw.hAlign > 0) {
            x = draw.box.width - width;
        }
        // The glyphs sit in the middle of their line's band, top line first.
        const float bandTop = draw.box.height - static_cast<float>(i) * lineHeight;
        const float y = bandTop - lineHeight + (lineHeight - height) / 2;
        drawTexture(line->texture, SDL_Rect{0, 0, line->width, line->height}, false,
                    ke::Rect(x, y, width, height), false, draw.world, draw.color, draw.opacity, false);
    }
}

}  // namespace sdl
