// A decoded picture copied into a texture gives the very bytes SDL's own conversion gives in a
// texture it has just cleared, for every pair of pixel forms the pictures come in.
#include "platform/sdl/texture_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace sdl {
namespace {

TEST(TexturePixels, EveryFormPairGivesSdlsOwnBytes) {
    const struct {
        Uint32 from;
        Uint32 into;
        int bytesPerPixel;
    } pairs[] = {
        {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ARGB8888, 4},  // a PNG with alpha, see-through
        {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888, 4},    // ... every pixel opaque
        {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888, 4},    // a JPEG
        {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, 4},
        {SDL_PIXELFORMAT_RGB24, SDL_PIXELFORMAT_RGB888, 3},  // left to SDL
    };
    // Widths around the vector unit's steps; rows with and without padding on both sides.
    const struct {
        int width;
        int height;
        int fromPadding;
        int intoPadding;
    } shapes[] = {{1, 1, 0, 0}, {7, 3, 4, 0}, {16, 2, 0, 8}, {33, 5, 12, 4}, {100, 4, 0, 0}};
    for (const auto& pair : pairs) {
        for (const auto& shape : shapes) {
            const int fromPitch = (shape.width * pair.bytesPerPixel + 3) / 4 * 4 + shape.fromPadding;
            const int intoPitch = shape.width * 4 + shape.intoPadding;
            std::vector<uint32_t> source(static_cast<size_t>(fromPitch) * shape.height / 4);
            for (size_t i = 0; i < source.size(); ++i) {
                source[i] = static_cast<uint32_t>(i * 2654435761u);  // every byte value, alpha too
            }
            std::vector<uint32_t> sdls(static_cast<size_t>(intoPitch) * shape.height / 4, 0);
            std::vector<uint32_t> ours(sdls.size(), 0);
            ASSERT_EQ(SDL_ConvertPixels(shape.width, shape.height, pair.from, source.data(), fromPitch,
                                        pair.into, sdls.data(), intoPitch),
                      0);
            ASSERT_TRUE(copyTexturePixels(shape.width, shape.height, pair.from, source.data(), fromPitch,
                                          pair.into, ours.data(), intoPitch));
            EXPECT_EQ(ours, sdls) << SDL_GetPixelFormatName(pair.from) << " -> "
                                  << SDL_GetPixelFormatName(pair.into) << ", " << shape.width << "x"
                                  << shape.height;
        }
    }
}

}  // namespace
}  // namespace sdl
