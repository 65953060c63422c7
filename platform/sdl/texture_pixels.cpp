/*
 * Sorts each copy by its two formats, its size and its 4-byte alignment. A call that fails one
 * test goes whole to SDL; the others run row by row, where a swap flag and a keep mask pick the
 * row's loop. No state outlives a call.
 */
#include "platform/sdl/texture_pixels.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace sdl {
namespace {

// One 32-bit pixel of each pair in the texture's form: red and blue change places (ABGR to ARGB),
// and keep is the bytes kept (the alpha byte, or none in an opaque texture).
void swapRedAndBlue(const uint32_t* from, uint32_t* into, int width, uint32_t keep) {
    for (int x = 0; x < width; ++x) {
        const uint32_t pixel = from[x];
        // ABGR 0x80112233 becomes 0x80332211, or 0x00332211 when keep drops alpha. Red and blue
        // skip the mask because both keep values pass them.
        into[x] = (pixel & 0x0000FF00u & keep) | (pixel & 0xFF000000u & keep) | ((pixel >> 16) & 0xFFu) |
                  ((pixel & 0xFFu) << 16);
    }
}

void keepBytes(const uint32_t* from, uint32_t* into, int width, uint32_t keep) {
    for (int x = 0; x < width; ++x) {
        into[x] = from[x] & keep;
    }
}

}  // namespace

bool copyTexturePixels(int width, int height, Uint32 from, const void* source, int fromPitch, Uint32 into,
                       void* pixels, int intoPitch) {
    const bool swap = from == SDL_PIXELFORMAT_ABGR8888;
    // Rows are read and written as uint32_t, so both starts and both pitches must be multiples of
    // 4 to keep every row aligned.
    const bool fast = (swap || from == SDL_PIXELFORMAT_ARGB8888) &&
                      (into == SDL_PIXELFORMAT_ARGB8888 || into == SDL_PIXELFORMAT_RGB888) && width > 0 &&
                      height > 0 && reinterpret_cast<uintptr_t>(source) % 4 == 0 &&
                      reinterpret_cast<uintptr_t>(pixels) % 4 == 0 && fromPitch % 4 == 0 &&
                      intoPitch % 4 == 0;
    if (!fast) {
        return SDL_ConvertPixels(width, height, from, source, fromPitch, into, pixels, intoPitch) == 0;
    }
    const uint32_t keep = into == SDL_PIXELFORMAT_ARGB8888 ? 0xFFFFFFFFu : 0x00FFFFFFu;
    for (int y = 0; y < height; ++y) {
        // Widening y first keeps the row offset from being multiplied as int.
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source) +
                                                            static_cast<ptrdiff_t>(y) * fromPitch);
        auto* out = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) +
                                                static_cast<ptrdiff_t>(y) * intoPitch);
        if (swap) {
            swapRedAndBlue(row, out, width, keep);
        } else if (keep == 0xFFFFFFFFu) {
            // Copies width * 4 bytes, not the pitch, since the pitches may differ and row padding
            // stays untouched.
            std::memcpy(out, row, static_cast<size_t>(width) * 4);
        } else {
            keepBytes(row, out, width, keep);
        }
    }
    return true;
}

}  // namespace sdl
