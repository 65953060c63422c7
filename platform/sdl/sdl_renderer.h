#pragma once
// The engine's drawing interface on an SDL renderer: a window's, or SDL's software renderer on a
// memory surface for headless screenshots.
//
// Design points map to pixels by the director's content scale, with y flipped (the design
// rectangle sits on the frame's lower-left corner). Pictures are decoded once and kept by resolved
// path: those the running scene draws, and those of earlier scenes while every picture held stays
// within a byte allowance (a menu's backdrop comes back after each game, the results board's
// digits after each round). When a new scene has drawn its first frame, or a new picture needs
// room, pictures of earlier scenes are let go, the largest first; one that comes back after that
// is decoded again. Text is rendered with SDL_ttf and each line kept while it is being drawn.
//
// SDL copies a picture as a rectangle that it may scale and turn about its centre, so a node's
// world transform is drawn as its scale along each axis followed by its rotation: a shear (a
// turned child under a parent scaled unevenly) is not reproduced.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/renderer.h"
#include "platform/sdl/drawing_list.h"
#include "platform/sdl/enlarged_copy.h"
#include "platform/sdl/nearest_copy.h"

namespace sdl {

class SdlRenderer : public ke::Renderer {
  public:
    // Draws with renderer, which must outlive this object.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    void beginFrame(const ke::Size& designSize) override;
    void endFrame() override;
    void drawPicture(const ke::PictureDraw& draw) override;
    void drawRect(const ke::Rect& local, const ke::AffineTransform& world, const ke::Color4B& color) override;
    void drawText(const ke::TextDraw& draw) override;
    void pushClip(const ke::Rect& local, const ke::AffineTransform& world) override;
    void popClip() override;

    // The memory surface SDL's software renderer draws into, when this program owns it: translucent
    // and turned rectangles (the dimmed backdrop of every overlay, the board's rays) are then
    // blended straight into it, and enlarged pictures (a board's backdrop, a panorama in a scope)
    // scaled straight into it, several times faster than SDL's own loops. Null: everything goes
    // through SDL.
    // Only 32-bit surfaces with the colour in the low three bytes are taken.
    void setTargetSurface(SDL_Surface* surface);
    // Whether a frame drawn into the target surface holds back its clear and its dims until
    // something else draws (on unless set): a clear or a dim that an opaque picture over the whole
    // frame then covers is never drawn, and dims that follow each other are laid in one pass. The
    // pixels are the same either way.
    void setDrawingList(bool on) { listOn_ = on; }

    // The most bytes the decoded pictures may hold together (kDefaultPictureBytes unless set). The
    // pictures the running scene draws are always held, even beyond it; those of earlier scenes
    // only within it.
    void setPictureBytes(size_t bytes);
    size_t getPictureBytes() const { return pictureBytes_; }
    static constexpr size_t kDefaultPictureBytes = size_t{20} << 20;

    // How many times a picture file has been decoded: once while it is held, again when it comes
    // back after it was let go.
    size_t getDecodedPictureCount() const { return decodes_; }
    // How many decoded pictures are held now, and their bytes.
    size_t getHeldPictureCount() const;
    size_t getHeldPictureBytes() const { return heldBytes_; }

  private:
    struct Texture {
        SDL_Texture* texture = nullptr;  // null: let go to its palette form, or the file could not be used
        // An opaque palette picture's own 8-bit pixels, a quarter of its texture: when a scene
        // lets go of the picture they stay (within the allowance), and its texture is made from
        // them again without decoding the file.
        SDL_Surface* indexed = nullptr;
        int width = 0;
        int height = 0;
        bool opaque = false;     // every pixel fully opaque: copied without blending
        uint64_t lastFrame = 0;  // the last frame that drew it
        size_t textureBytes() const;
        size_t bytes() const;
    };
    struct TextLine {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        uint64_t lastFrame = 0;
    };

    const Texture* picture(const std::string& name);
    // Decodes path into texture; no texture when the file cannot be used (logged).
    void decodePicture(const std::string& path, Texture& texture);
    // Makes the texture of a picture let go to its palette form again.
    void remakeTexture(Texture& texture);
    // Room for bytes more, unless this is a new scene's first frame (which may still draw a
    // picture of the scene before; it lets go at its end).
    void makeRoom(size_t bytes);
    // Lets go of picture at found entirely.
    void forget(std::unordered_map<std::string, Texture>::iterator found);
    // texture's SDL texture, size and opacity from a decoded picture; no texture when it cannot.
    void makeTexture(SDL_Surface* decoded, Texture& texture);
    // A streaming texture of format into (one our own copies can read) holding source's pixels;
    // null when it cannot be made.
    SDL_Texture* streamingTextureOf(SDL_Surface* source, Uint32 into);
    // Lets go of pictures of earlier scenes until the held ones and room more bytes fit the
    // allowance. Pictures that could not be used stay known, so that each is still reported once.
    void releaseUndrawnPictures(size_t room = 0);
    TTF_Font* font(const std::string& name, int pixels);
    const TextLine* textLine(const std::string& fontName, int pixels, std::string_view text);
    // Draws src of texture over the local rectangle dest under world.
    void drawTexture(SDL_Texture* texture, const SDL_Rect& src, bool rotated, const ke::Rect& dest,
                     bool flippedX, const ke::AffineTransform& world, const ke::Color3B& color,
                     uint8_t opacity, bool opaque);
    // Design points (y up) to pixels (y down).
    SDL_FPoint toPixels(const ke::Vec2& design) const;
    void applyClip();

    // Whether this frame's clear and dims are held back.
    bool holding() const { return target_ && listOn_; }
    // Draws the held clear and dims.
    void drawHeld();
    void drawHeldIfHolding() {
        if (holding()) {
            drawHeld();
        }
    }
    void clearTo(const SDL_Color& colour);
    // Whether rect of target_'s pixels covers the whole frame, no clip narrowing it.
    bool coversFrame(const SDL_Rect& rect) const;

    // Copies the part of src that lands inside the frame and the current clip, unturned.
    void copyVisiblePart(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& rect);
    // Copies src of texture onto rect as SDL would, through our own copies when they can.
    void copy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& rect);
    // Our enlarging or nearest-pixel copy straight into target_; false when neither takes this one.
    bool copyStraight(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& rect);
    // The pixels of target_ inside the current clip; false when none.
    bool targetArea(SDL_Rect* area) const;
    uint32_t* targetRow(int y) const;
    // Fills rect of target_ with the opaque color as SDL would, within the current clip.
    void fillOpaque(const SDL_FRect& rect, const ke::Color4B& color);
    // Blends color over the pixels of rect in target_, within the current clip.
    void blendRect(const SDL_Rect& rect, const ke::Color4B& color);
    // Blends color over the pixels of target_ whose centres lie inside the convex quadrilateral
    // corners (in order around it), within the current clip: a turned rectangle (the rays behind
    // the results board) costs its own area, not its bounding box's.
    void blendQuad(const SDL_FPoint (&corners)[4], const ke::Color4B& color);

    SDL_Renderer* renderer_;
    SDL_Surface* target_ = nullptr;
    EnlargedCopy enlarged_;
    NearestCopy nearest_;
    DrawingList held_;
    bool listOn_ = true;
    float scale_ = 1.0f;
    float frameHeight_ = 0;
    uint64_t frame_ = 0;
    const void* scene_ = nullptr;  // the running scene of the last frame, only compared
    bool sceneChanged_ = false;
    uint64_t sceneFrame_ = 0;  // the first frame of the running scene
    size_t decodes_ = 0;
    size_t pictureBytes_ = kDefaultPictureBytes;
    size_t heldBytes_ = 0;
    std::vector<SDL_Rect> clips_;                             // pixels; empty rectangles clip everything away
    std::unordered_map<std::string, Texture> textures_;       // by resolved path
    std::unordered_map<std::string, Texture*> pictureNames_;  // by the name the game gave
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;  // by resolved path and size
    std::unordered_map<std::string, std::string> fontPaths_;  // by name; empty when missing
    std::unordered_map<std::string, TextLine> lines_;
};

}  // namespace sdl
