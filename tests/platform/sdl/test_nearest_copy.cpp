// Our own nearest-pixel copy against SDL's software renderer: a see-through picture shown at about
// its own size or smaller, tinted or faded, must leave the very colours SDL leaves, pixel for
// pixel, on every vector unit the machine has.
#include "platform/sdl/nearest_copy.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "tests/platform/sdl/same_colours.h"

namespace sdl {
namespace {

constexpr int kFrameW = 150, kFrameH = 60;
constexpr int kPictureW = 70, kPictureH = 40;

// Every alpha from clear to opaque, runs of clear and of opaque pixels, colours that differ from
// one pixel to the next, so that a pixel taken from the wrong column, or rounded another way, shows.
uint32_t picturePixel(int x, int y) {
    uint32_t alpha = static_cast<uint32_t>(x * 37 + y * 11) & 0xFF;
    if (y % 7 == 3 || (x >= 20 && x < 29)) {
        alpha = 0;
    } else if (y % 7 == 5 || (x >= 45 && x < 52)) {
        alpha = 255;
    }
    return (alpha << 24) | (static_cast<uint32_t>((x * 29 + y * 3 + 11) & 0xFF) << 16) |
           (static_cast<uint32_t>((y * 37 + x + 5) & 0xFF) << 8) |
           static_cast<uint32_t>((x * 53 + y * 17) & 0xFF);
}

struct Case {
    const char* what;
    SDL_Rect src;
    SDL_FRect rect;
    Modulation tint = {};
    std::optional<SDL_Rect> clip = {};
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

const Case kCases[] = {
    {"a little smaller", {0, 0, kPictureW, kPictureH}, {3.6f, 2.2f, 63.7f, 36.9f}},
    {"shrunk to under half, every column its own load", {0, 0, kPictureW, kPictureH}, {10, 5, 29.5f, 15.2f}},
    {"a hair larger", {0, 0, kPictureW, kPictureH}, {1, 1, 72.9f, 41.6f}},
    {"its own width, shorter", {0, 0, kPictureW, kPictureH}, {7, 4, kPictureW, 31}},
    {"its own height, narrower", {0, 0, kPictureW, kPictureH}, {7, 4, 51, kPictureH}},
    // Rows ending at the picture's right edge, so that the loads near the end must stop at it.
    {"the right part of a sheet", {33, 6, 37, 34}, {80.4f, 3, 33.2f, 30.9f}},
    {"a strip one pixel high", {5, 9, 60, 1}, {2, 50, 58, 1}},
    {"tinted", {0, 0, kPictureW, kPictureH}, {2, 3, 66, 38}, {232, 238, 245, 255}},
    {"faded", {0, 0, kPictureW, kPictureH}, {2, 3, 66, 38}, {255, 255, 255, 131}},
    {"tinted and faded", {4, 2, 61, 35}, {40.9f, 12.5f, 53.3f, 30.1f}, {255, 211, 90, 77}},
    {"inside a clip", {0, 0, kPictureW, kPictureH}, {20, 10, 60, 33}, {}, SDL_Rect{15, 8, 70, 40}},
};

class NearestCopyVsSdl : public ::testing::TestWithParam<std::tuple<Case, VectorUnit>> {
  protected:
    static void SetUpTestSuite() { SDL_Init(0); }
    static void TearDownTestSuite() { SDL_Quit(); }
};

TEST_P(NearestCopyVsSdl, LeavesSdlsColours) {
    const auto& [c, unit] = GetParam();
    if (!EnlargedCopy::machineHas(unit)) {
        GTEST_SKIP() << "this machine has no such vector unit";
    }
    sdl_test::SideBySide frames(kFrameW, kFrameH, SDL_PIXELFORMAT_ARGB8888, kPictureW, kPictureH,
                                picturePixel);
    ASSERT_TRUE(frames.texture) << SDL_GetError();
    SDL_SetTextureScaleMode(frames.texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(frames.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(frames.texture, c.tint.r, c.tint.g, c.tint.b);
    SDL_SetTextureAlphaMod(frames.texture, c.tint.a);
    SDL_RenderSetClipRect(frames.renderer, c.clip ? &*c.clip : nullptr);
    ASSERT_EQ(SDL_RenderCopyF(frames.renderer, frames.texture, &c.src, &c.rect), 0) << SDL_GetError();
    SDL_RenderFlush(frames.renderer);

    // SDL takes whole pixels of the rectangle, cut towards zero.
    const SDL_Rect to{static_cast<int>(c.rect.x), static_cast<int>(c.rect.y), static_cast<int>(c.rect.w),
                      static_cast<int>(c.rect.h)};
    NearestCopy copy(unit);
    EXPECT_TRUE(copy.draw(frames.lockPicture(), c.src, to, frames.ourFrame(),
                          c.clip.value_or(SDL_Rect{0, 0, kFrameW, kFrameH}), c.tint));
    SDL_UnlockTexture(frames.texture);
    EXPECT_EQ(sdl_test::differingColours(frames.theirs, frames.ours), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Copies, NearestCopyVsSdl,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(VectorUnit::k16Bytes, VectorUnit::k32Bytes,
                                                              VectorUnit::k64Bytes)));

// Copies SDL draws another way are left to it, with the frame untouched.
TEST(NearestCopy, LeavesToSdlWhatItDoesNotDraw) {
    std::vector<uint32_t> picturePixels(kPictureW * kPictureH, 0x80112233u);
    std::vector<uint32_t> framePixels(kFrameW * kFrameH, 0x00445566u);
    const PixelRows picture{picturePixels.data(), kPictureW * 4, kPictureW, kPictureH};
    const PixelRows frame{framePixels.data(), kFrameW * 4, kFrameW, kFrameH};
    const SDL_Rect clip{10, 10, 100, 40}, frameClip{0, 0, kFrameW, kFrameH};
    const SDL_Rect whole{0, 0, kPictureW, kPictureH};
    NearestCopy copy;
    const struct {
        const char* what;
        SDL_Rect src;
        SDL_Rect to;
        SDL_Rect clip;
    } declined[] = {
        {"at its own size", whole, {20, 12, kPictureW, kPictureH}, frameClip},
        {"past the clip", whole, {5, 12, 60, 30}, clip},
        {"past the frame", whole, {kFrameW - 20, 12, 60, 30}, frameClip},
        {"from outside the picture", {20, 0, kPictureW, kPictureH}, {20, 12, 60, 30}, frameClip},
        {"onto no pixel", whole, {20, 12, 0, 30}, frameClip},
    };
    for (const auto& d : declined) {
        EXPECT_FALSE(copy.draw(picture, d.src, d.to, frame, d.clip, {})) << d.what;
    }
    for (const uint32_t pixel : framePixels) {
        ASSERT_EQ(pixel, 0x00445566u);
    }
}

}  // namespace
}  // namespace sdl
