#pragma once
// A see-through picture shown at about its own size or smaller (a board's pieces, its lines of
// text, the figures in a street) blended straight into a memory frame, to the very colours SDL's
// software renderer gives it: each shown pixel takes the one source pixel SDL's 16.16 steps land
// on, tinted and faded by the copy's colour and opacity, then laid over the frame by its alpha,
// every product divided by 255 and cut down as SDL cuts it. SDL does this one pixel at a time
// with eight divisions each; the loops here take eight or sixteen pixels at once.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/enlarged_copy.h"

namespace sdl {

// The colour and opacity a copy is drawn with (SDL's colour and alpha modulation).
struct Modulation {
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
};

class NearestCopy {
  public:
    // Uses the machine's widest vector unit it knows.
    NearestCopy();
    // Uses no unit wider than widest (nor one the machine lacks).
    explicit NearestCopy(VectorUnit widest);

    // Draws what SDL_RenderCopy (src of picture onto to) gives on SDL's software renderer drawing
    // into frame (RGB888) within clip, for a picture with an alpha channel (ARGB8888) blended by
    // it and scaled to the nearest pixel, drawn with tint. False, with nothing drawn, for a copy
    // SDL draws another way: one at its own size (another loop), one reaching past the clip, the
    // frame or the picture (cut at rounded positions, or scaled aside first), sizes past SDL's
    // fixed point.
    bool draw(const PixelRows& picture, const SDL_Rect& src, const SDL_Rect& to, const PixelRows& frame,
              const SDL_Rect& clip, const Modulation& tint);

  private:
    VectorUnit unit_;
    std::vector<int32_t> columns_;  // each shown column's source column
};

}  // namespace sdl
