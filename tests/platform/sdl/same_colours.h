#pragma once
// Two frames compared colour for colour, for the drawing tests that hold our own loops to SDL's.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace sdl_test {

// How many pixels of ours show another colour than SDL's frame, the first few of them reported.
// The fourth byte of a pixel is no colour: neither the screen nor a screenshot shows it.
inline int differingColours(const SDL_Surface* sdls, const SDL_Surface* ours) {
    int differing = 0;
    for (int y = 0; y < sdls->h; ++y) {
        for (int x = 0; x < sdls->w; ++x) {
            const uint32_t a = static_cast<const uint32_t*>(sdls->pixels)[y * sdls->pitch / 4 + x] & 0xFFFFFF;
            const uint32_t b = static_cast<const uint32_t*>(ours->pixels)[y * ours->pitch / 4 + x] & 0xFFFFFF;
            if (a != b && ++differing <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << b << ", SDL gives "
                              << a;
            }
        }
    }
    return differing;
}

}  // namespace sdl_test
