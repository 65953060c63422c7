// Our own enlarging copy against SDL's software renderer: the same picture copied onto the same
// frame by both must leave the very same colours, pixel for pixel, however it is enlarged, cut by
// a clip or pushed past the frame's edges.
#include "platform/sdl/enlarged_copy.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <tuple>
#include <vector>

#include "tests/platform/sdl/same_colours.h"

namespace sdl {
namespace {

constexpr int kFrameW = 48, kFrameH = 36;

// The pictures the copies take: a small one with every kind of pixel side by side, and a wide
// one in bands, as a scope is: long runs of clear pixels and of one opaque colour between
// half-clear ones, so that the loops taking many pixels at once meet runs starting and ending
// anywhere within their reach.
enum class Look { kMixed, kBands };

constexpr int pictureWidth(Look look) {
    return look == Look::kMixed ? 9 : 40;
}

constexpr int pictureHeight(Look look) {
    return look == Look::kMixed ? 7 : 10;
}

constexpr int kPictureW = pictureWidth(Look::kMixed), kPictureH = pictureHeight(Look::kMixed);

uint32_t picturePixel(Look look, int x, int y, bool translucent) {
    static constexpr uint32_t kAlphas[] = {0, 255, 128, 1, 254, 0, 77, 255, 200};
    const uint32_t colour = (static_cast<uint32_t>((x * 29 + 11) & 0xFF) << 16) |
                            (static_cast<uint32_t>((y * 37 + 5) & 0xFF) << 8) |
                            static_cast<uint32_t>((x * 53 + y * 17) & 0xFF);
    if (!translucent) {
        return 0xFF000000u | colour;
    }
    const uint32_t mixed = (kAlphas[(x + 2 * y) % 9] << 24) | colour;
    if (look == Look::kMixed) {
        // A band of one opaque colour along the right and bottom edges (the ring of a scope).
        return x >= kPictureW - 3 || y >= kPictureH - 2 ? 0xFF102030u : mixed;
    }
    if (y == 4 || x < 3 || (x >= 30 && x < 33)) {
        return mixed;
    }
    if (x < 17) {
        return colour;  // clear, whatever its colour bytes
    }
    return x < 30 ? 0xFF102030u : 0xFF405060u;
}

struct Case {
    const char* what;
    bool translucent;
    SDL_Rect src;
    SDL_FRect rect;
    std::optional<SDL_Rect> clip;
    Look look = Look::kMixed;
    int frameW = kFrameW;
    int frameH = kFrameH;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

constexpr int kBandsW = pictureWidth(Look::kBands), kBandsH = pictureHeight(Look::kBands);
constexpr int kWideFrameW = 160, kWideFrameH = 48;

const Case kCases[] = {
    {"enlarged inside the frame", true, {0, 0, kPictureW, kPictureH}, {3.2f, 2.7f, 29.4f, 21.3f}, {}},
    {"enlarged past the left and top edges", true, {0, 0, kPictureW, kPictureH}, {-5.5f, -4.2f, 30, 20}, {}},
    {"enlarged past the right and bottom edges",
     true,
     {0, 0, kPictureW, kPictureH},
     {20.3f, 14.9f, 40, 31},
     {}},
    {"enlarged past every edge", true, {0, 0, kPictureW, kPictureH}, {-30, -21, 110, 80}, {}},
    {"a part of a sheet", true, {2, 1, 4, 3}, {5, 5, 17.8f, 13.1f}, {}},
    {"cut by a clip inside the frame",
     true,
     {0, 0, kPictureW, kPictureH},
     {3, 2, 33, 25},
     SDL_Rect{8, 6, 13, 9}},
    {"cut by a clip and the frame's edge",
     true,
     {0, 0, kPictureW, kPictureH},
     {-3, -2, 60, 44},
     SDL_Rect{0, 0, 21, 15}},
    {"wider but lower", true, {0, 0, kPictureW, kPictureH}, {4, 4, 31, 4.6f}, {}},
    {"two pixels square enlarged", true, {3, 3, 2, 2}, {1, 1, 40, 30}, {}},
    {"an opaque picture copied enlarged",
     false,
     {0, 0, kPictureW, kPictureH},
     {1.5f, 0.5f, 40.2f, 33.3f},
     {}},
    {"an opaque picture past the edges and clipped",
     false,
     {1, 1, 7, 5},
     {-9, -7, 70, 52},
     SDL_Rect{5, 3, 30, 20}},
    // Rows whose width is no multiple of the widest loop's reach, starting at an odd column.
    {"bands enlarged inside the frame",
     true,
     {0, 0, kBandsW, kBandsH},
     {7.6f, 3.3f, 131.7f, 37.2f},
     {},
     Look::kBands,
     kWideFrameW,
     kWideFrameH},
    {"bands enlarged past the left and right edges",
     true,
     {0, 0, kBandsW, kBandsH},
     {-21.5f, 2, 203, 40},
     {},
     Look::kBands,
     kWideFrameW,
     kWideFrameH},
    {"bands cut by a clip at odd columns",
     true,
     {0, 0, kBandsW, kBandsH},
     {0, 0, 150, 46},
     SDL_Rect{13, 5, 77, 31},
     Look::kBands,
     kWideFrameW,
     kWideFrameH},
    // So little enlarged that sixteen pixels take more source columns than the widest loop holds.
    {"bands barely enlarged",
     true,
     {0, 0, kBandsW, kBandsH},
     {5, 4, 42, 12},
     {},
     Look::kBands,
     kWideFrameW,
     kWideFrameH},
    // Sixteen pixels from up to fifteen columns, all the widest loop holds, the first of them
    // within a run.
    {"bands a fifth wider",
     true,
     {0, 0, kBandsW, kBandsH},
     {6.4f, 2, 48.3f, 30},
     SDL_Rect{12, 0, kWideFrameW, kWideFrameH},
     Look::kBands,
     kWideFrameW,
     kWideFrameH},
    {"bands at their own width but taller",
     true,
     {0, 0, kBandsW, kBandsH},
     {11, 3, kBandsW, 33},
     {},
     Look::kBands,
     kWideFrameW,
     kWideFrameH},
    {"bands narrowed but taller",
     true,
     {0, 0, kBandsW, kBandsH},
     {3, 1, 29, 44},
     {},
     Look::kBands,
     kWideFrameW,
     kWideFrameH},
    // A few source pixels over the whole frame, as a panorama in a scope.
    {"a part of the bands enlarged twenty times",
     true,
     {14, 2, 8, 5},
     {-7.3f, -4.1f, 171, 57},
     {},
     Look::kBands,
     kWideFrameW,
     kWideFrameH},
    {"an opaque wide picture copied enlarged",
     false,
     {0, 0, kBandsW, kBandsH},
     {2.5f, 1.5f, 141.3f, 41},
     {},
     Look::kBands,
     kWideFrameW,
     kWideFrameH},
};

class EnlargedCopyVsSdl : public ::testing::TestWithParam<std::tuple<Case, VectorUnit>> {
  protected:
    static void SetUpTestSuite() { SDL_Init(0); }
    static void TearDownTestSuite() { SDL_Quit(); }
};

// What SDL's software renderer leaves on a painted frame, and what our copy leaves on another.
TEST_P(EnlargedCopyVsSdl, LeavesSdlsColours) {
    // Named, not bound: clang 14 lets no lambda reach a structured binding.
    const auto& c = std::get<0>(GetParam());
    const auto unit = std::get<1>(GetParam());
    if (!EnlargedCopy::machineHas(unit)) {
        GTEST_SKIP() << "this machine has no such vector unit";
    }
    const Uint32 format = c.translucent ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888;
    sdl_test::SideBySide frames(c.frameW, c.frameH, format, pictureWidth(c.look), pictureHeight(c.look),
                                [&](int x, int y) { return picturePixel(c.look, x, y, c.translucent); });
    ASSERT_TRUE(frames.texture) << SDL_GetError();
    SDL_SetTextureScaleMode(frames.texture, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(frames.texture, c.translucent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
    SDL_RenderSetClipRect(frames.renderer, c.clip ? &*c.clip : nullptr);
    ASSERT_EQ(SDL_RenderCopyF(frames.renderer, frames.texture, &c.src, &c.rect), 0) << SDL_GetError();
    SDL_RenderFlush(frames.renderer);

    EnlargedCopy copy(unit);
    EXPECT_TRUE(copy.draw(frames.lockPicture(), c.src, c.rect, frames.ourFrame(),
                          c.clip.value_or(SDL_Rect{0, 0, c.frameW, c.frameH}), c.translucent));
    SDL_UnlockTexture(frames.texture);
    EXPECT_EQ(sdl_test::differingColours(frames.theirs, frames.ours), 0) << c.what;
}

// Each copy on the vector unit every machine has, and on each wider one where this machine has it.
INSTANTIATE_TEST_SUITE_P(Copies, EnlargedCopyVsSdl,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(VectorUnit::k16Bytes, VectorUnit::k32Bytes,
                                                              VectorUnit::k64Bytes)));

// Copies it does not draw the way SDL would are left to SDL, with the frame untouched.
TEST(EnlargedCopy, LeavesToSdlWhatItDoesNotDraw) {
    std::vector<uint32_t> picturePixels(kPictureW * kPictureH, 0xFF112233u);
    std::vector<uint32_t> framePixels(kFrameW * kFrameH, 0x00445566u);
    const PixelRows picture{picturePixels.data(), kPictureW * 4, kPictureW, kPictureH};
    const PixelRows frame{framePixels.data(), kFrameW * 4, kFrameW, kFrameH};
    const SDL_Rect clip{0, 0, kFrameW, kFrameH};
    EnlargedCopy copy;
    // At its own size (whole pixels of the rectangle), from a source one pixel across, from
    // outside the picture.
    EXPECT_FALSE(copy.draw(picture, {0, 0, kPictureW, kPictureH}, {2.5f, 1.5f, kPictureW + 0.7f, kPictureH},
                           frame, clip, false));
    EXPECT_FALSE(copy.draw(picture, {0, 0, 1, kPictureH}, {0, 0, 20, 20}, frame, clip, false));
    EXPECT_FALSE(copy.draw(picture, {4, 0, kPictureW, kPictureH}, {0, 0, 20, 20}, frame, clip, false));
    // Wholly off the frame: nothing to draw, for SDL as for us.
    EXPECT_TRUE(
        copy.draw(picture, {0, 0, kPictureW, kPictureH}, {kFrameW + 1.0f, 0, 20, 20}, frame, clip, false));
    for (const uint32_t pixel : framePixels) {
        ASSERT_EQ(pixel, 0x00445566u);
    }
}

}  // namespace
}  // namespace sdl
