#pragma once
// An enlarged picture laid straight into a memory frame: the backdrop of a results board, the
// panorama in a sniper scope, the scope itself. SDL's software renderer scales such a copy into
// a scratch picture of the whole magnified size first (and blends that in a second pass), which
// at phone sizes costs more than everything else on the screen; this scales and blends in one
// pass over the visible pixels only, to the very colours SDL gives, so that a screenshot does not
// change by a pixel whichever of the two drew it.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace sdl {

// 32-bit pixels in memory, the colour in the low three bytes.
struct PixelRows {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // bytes from one row to the next
    int width = 0;
    int height = 0;
};

// The vector units the copy has loops for, narrowest first: the one every machine of its kind
// has (16 bytes), then 32 and 64 bytes at once.
enum class VectorUnit { k16Bytes, k32Bytes, k64Bytes };

struct EnlargedStretch;

class EnlargedCopy {
  public:
    // Uses the machine's widest vector unit it knows.
    EnlargedCopy();
    // Uses no unit wider than widest (nor one the machine lacks).
    explicit EnlargedCopy(VectorUnit widest);
    ~EnlargedCopy();
    EnlargedCopy(const EnlargedCopy&) = delete;
    EnlargedCopy& operator=(const EnlargedCopy&) = delete;

    // Whether this machine (and this build) can run the loops for unit.
    static bool machineHas(VectorUnit unit);

    // Draws what SDL_RenderCopyF(src of picture onto rect) gives on SDL's software renderer drawing
    // into frame (RGB888) within clip, for a picture scaled with blending between its pixels, drawn
    // untinted at full opacity: blended by its alpha (an ARGB8888 picture) or copied (an RGB888
    // one). False, with nothing drawn, for a copy it does not draw that way (shown at its own
    // size, too small a source, sizes past SDL's own limits): SDL should draw that one.
    bool draw(const PixelRows& picture, const SDL_Rect& src, const SDL_FRect& rect, const PixelRows& frame,
              const SDL_Rect& clip, bool blend);

  private:
    // Where a row or column of the scaled picture samples its source: the first of the two
    // source pixels, the second, and the second's weight of 128.
    struct Sample {
        int first;
        int second;
        int weight;
    };
    // The samples of target pixels [from, to) of a scale from sourceCount to targetCount pixels.
    // Past the source's first or last pixel, a row (pad) repeats it from itself, a column takes
    // it whole from the first or last pair.
    static void samples(int sourceCount, int targetCount, int from, int to, bool pad,
                        std::vector<Sample>& into);

    VectorUnit unit_;
    std::vector<Sample> columns_;
    std::vector<Sample> rows_;
    std::vector<uint64_t> lanes_;  // a source row pair blended vertically: a pixel's 4 bytes in 16-bit lanes
    // 16 bytes the vector unit loads at once.
    struct alignas(16) Block {
        uint64_t half[2];
    };
    std::vector<int> firsts_;       // each shown column's first source column
    std::vector<Block> weights_;    // each shown column's weights, ready for the multiply-add
    std::vector<Block> pairs_;      // each source column's lanes interleaved with its right neighbour's
    std::vector<uint32_t> shapes_;  // what each source column pair gives its pixels in a blended row
    // Sixteen shown pixels of a row at a time, for the widest unit (only where each sixteen take
    // their columns from at most sixteen source columns).
    bool planStretches(int count);
    std::vector<EnlargedStretch> stretches_;
};

}  // namespace sdl
