#pragma once
// What a headless frame holds back before it draws: its clear, and the translucent rectangles
// that dim it (an overlay's backdrop at 180, the board's band at 80). A phone-sized frame is ten
// megabytes, and every pass over it costs about as much as the rest of a board: a clear that the
// backdrop paints over at once, or a dim that a later picture covers, is never drawn, and dims
// that follow each other are laid in one pass, each pixel taking every dim over it in turn,
// exactly as that many passes would leave it.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "platform/sdl/enlarged_copy.h"

namespace sdl {

// A colour to blend over pixels, ready for the loop: red and blue share one multiplication and
// green takes another; each channel's product stays below 2^16, so the lanes never carry into
// each other.
struct Tint {
    uint32_t keep;     // how much of the pixel stays, 0..256
    uint32_t redBlue;  // the colour's red and blue, times its alpha
    uint32_t green;
};

Tint tintOf(const ke::Color4B& color);

// The most tints one pass lays over a pixel.
constexpr int kMaxTints = 8;

// Blends tints[0], then tints[1], ... (count of them, at most kMaxTints) over width pixels of
// row; the fourth byte of each pixel stays. No vector unit wider than widest is used (nor one
// the machine lacks); the bytes are the same on every one.
void blendRow(uint32_t* row, int width, const Tint* tints, int count,
              VectorUnit widest = VectorUnit::k64Bytes);

class DrawingList {
  public:
    // The frame's clear to colour, held until something else draws.
    void holdClear(const SDL_Color& colour) { clear_ = colour; }
    // The held clear's colour, no longer held; none when there was none.
    std::optional<SDL_Color> takeClear() { return std::exchange(clear_, std::nullopt); }
    bool holdsClear() const { return clear_.has_value(); }

    // A translucent rectangle of the frame (already cut to its clip), held after the ones before
    // it; false when the list is full (nothing held then: lay the held ones first).
    bool holdDim(const SDL_Rect& area, const Tint& tint);
    bool holdsDims() const { return !dims_.empty(); }
    // Lays the held dims over frame in one pass and holds none.
    void layDims(const PixelRows& frame);

    // Something opaque is about to cover the whole frame: nothing held would show.
    void dropAll();

  private:
    struct Dim {
        SDL_Rect area;
        Tint tint;
    };
    std::optional<SDL_Color> clear_;
    std::vector<Dim> dims_;
    std::vector<int> edges_;  // a row's span ends, while laying
};

}  // namespace sdl
