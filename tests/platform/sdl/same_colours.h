#pragma once
// Two frames compared colour for colour, for the drawing tests that hold our own loops to SDL's.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/sdl/enlarged_copy.h"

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

// A frame with a different colour in every pixel, so that a blend or a copy off by one shows.
inline void paintFrame(SDL_Surface* frame) {
    for (int y = 0; y < frame->h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame->pixels) + y * frame->pitch);
        for (int x = 0; x < frame->w; ++x) {
            row[x] = (static_cast<uint32_t>((x * 5 + 3) & 0xFF) << 16) |
                     (static_cast<uint32_t>((y * 7 + 1) & 0xFF) << 8) | static_cast<uint32_t>((x * y) & 0xFF);
        }
    }
}

// SDL's frame and ours, painted alike, SDL's software renderer drawing into its own, and a
// streaming picture of that renderer, each pixel of it from pixel(x, y).
struct SideBySide {
    SideBySide(int frameW, int frameH, Uint32 format, int pictureW, int pictureH,
               const std::function<uint32_t(int, int)>& pixel)
        : theirs(SDL_CreateRGBSurfaceWithFormat(0, frameW, frameH, 32, SDL_PIXELFORMAT_RGB888)),
          ours(SDL_CreateRGBSurfaceWithFormat(0, frameW, frameH, 32, SDL_PIXELFORMAT_RGB888)) {
        paintFrame(theirs);
        paintFrame(ours);
        renderer = SDL_CreateSoftwareRenderer(theirs);
        texture = renderer
                      ? SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, pictureW, pictureH)
                      : nullptr;
        const sdl::PixelRows rows = lockPicture();
        for (int y = 0; y < rows.height; ++y) {
            for (int x = 0; x < rows.width; ++x) {
                reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(rows.pixels) + y * rows.pitch)[x] =
                    pixel(x, y);
            }
        }
        SDL_UnlockTexture(texture);
    }
    ~SideBySide() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(theirs);
    }
    SideBySide(const SideBySide&) = delete;
    SideBySide& operator=(const SideBySide&) = delete;

    // The picture's pixels, locked until SDL_UnlockTexture; none when it could not be made.
    sdl::PixelRows lockPicture() {
        void* pixels = nullptr;
        int pitch = 0, w = 0, h = 0;
        if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
            return {};
        }
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
        return {static_cast<uint32_t*>(pixels), pitch, w, h};
    }
    sdl::PixelRows ourFrame() const {
        return {static_cast<uint32_t*>(ours->pixels), ours->pitch, ours->w, ours->h};
    }

    SDL_Surface* theirs;
    SDL_Surface* ours;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
};

}  // namespace sdl_test
