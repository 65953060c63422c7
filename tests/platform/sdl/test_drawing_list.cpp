// A headless frame holds back its clear and its dims, drops what a later opaque picture covers and
// lays stacked dims in one pass: each screen here is drawn with that and without it, onto frames
// left dirty by an earlier screen, and the two must match byte for byte.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/testing/harness.h"
#include "platform/sdl/drawing_list.h"
#include "platform/sdl/memory_frame.h"
#include "tests/platform/desktop/run_program.h"

namespace {

// A picture of w by h with every pixel a different colour; see-through: alpha across it from 0
// to 255, else no alpha channel at all (an opaque backdrop).
void writePicture(const std::string& path, int w, int h, bool seeThrough) {
    // The see-through format is a packed 32-bit word, the other three bytes a pixel with no alpha,
    // so the PNG saved from it carries no alpha channel either.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, w, h, seeThrough ? 32 : 24, seeThrough ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB24);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the surface's pitch, since SDL may pad a row beyond its pixels.
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < w; ++x) {
            // Red runs from 0 to 255 over the columns and green over the rows. The divisors mean w
            // and h must both be at least 2.
            const auto r = static_cast<uint8_t>(x * 255 / (w - 1)),
                       g = static_cast<uint8_t>(y * 255 / (h - 1));
            const auto b = static_cast<uint8_t>((x * 7 + y * 13) % 256);
            if (seeThrough) {
                // Alpha rises along the diagonal: for the 11 by 9 sprite it is 0 at (0, 0), 9 *
                // 255 / 18 = 127 at (5, 4) and 255 at (10, 8), so clear, half-clear and opaque
                // pixels all occur.
                const uint32_t alpha = static_cast<uint32_t>((x + y) * 255 / (w + h - 2));
                reinterpret_cast<uint32_t*>(row)[x] =
                    (alpha << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
            } else {
                row[x * 3] = r;
                row[x * 3 + 1] = g;
                row[x * 3 + 2] = b;
            }
        }
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// The draw function runs once on each of the two frames, so it must issue the same calls both
// times. The name goes into the failure messages.
struct Screen {
    const char* name;
    std::function<void(ke::Renderer&)> draw;
};

// Writes the two pictures afresh before a test and gives it differingPixels(), which draws a
// screen on a pair of frames and counts where they disagree.
class DrawingList : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // No SDL subsystem is asked for: surfaces in memory and PNG files need no window or video
        // driver.
        SDL_Init(0);
        IMG_Init(IMG_INIT_PNG);
    }
    static void TearDownTestSuite() {
        IMG_Quit();
        SDL_Quit();
    }

    void SetUp() override {
        backdrop_ = dir_ / "backdrop.png";
        sprite_ = dir_ / "sprite.png";
        writePicture(backdrop_, 23, 17, false);
        writePicture(sprite_, 11, 9, true);
    }

    ke::PictureDraw picture(const std::string& path, const ke::Rect& dest, uint8_t opacity = 255) const {
        ke::PictureDraw draw;
        draw.picture = path;
        draw.destRect = dest;
        draw.opacity = opacity;
        return draw;
    }

    // The screen drawn on a frame of size with the list and without it, each frame left dirty by
    // a screen drawn before; how many pixels differ in any byte (the first few reported).
    int differingPixels(const ke::Size& size, const Screen& screen) {
        // Set before anything is drawn, because beginFrame() below and the screens themselves take
        // the design size from this same Director.
        ke::Director::get().setFrameSize(size);
        std::string fault;
        const std::unique_ptr<sdl::MemoryFrame> listed = sdl::MemoryFrame::create(size, &fault);
        const std::unique_ptr<sdl::MemoryFrame> plain = sdl::MemoryFrame::create(size, &fault);
        EXPECT_TRUE(listed && plain) << fault;
        // A gtest ASSERT cannot be used in a function that returns a value, hence the plain check.
        // The -1 is no valid count, so the caller's comparison with 0 fails too.
        if (!listed || !plain) {
            return -1;
        }
        // Only this frame is switched; the other keeps the renderer's default, so the comparison
        // rests on the list being on by default.
        plain->getRenderer().setDrawingList(false);
        for (sdl::MemoryFrame* frame : {listed.get(), plain.get()}) {
            SDL_Surface* s = frame->getSurface();
            // Both frames start from the same bytes, so a clear that is lost on one of them shows
            // up as leftover 0x5A bytes against properly cleared pixels.
            std::memset(s->pixels, 0x5A, static_cast<size_t>(s->pitch) * s->h);  // the screen before
            ke::Renderer& renderer = frame->getRenderer();
            renderer.beginFrame(ke::Director::get().getDesignSize());
            screen.draw(renderer);
            renderer.endFrame();
            // The surfaces are compared only after this, once the frame has been ended and
            // flushed.
            frame->flush();
        }
        const SDL_Surface* a = listed->getSurface();
        const SDL_Surface* b = plain->getSurface();
        int differing = 0;
        // Each surface is walked by its own pitch, while the bounds come from one, as both were
        // created with the same size. Pixels are compared as whole 32-bit words, so the alpha or
        // spare byte counts as well.
        for (int y = 0; y < a->h; ++y) {
            const auto* ra =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
            const auto* rb =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
            for (int x = 0; x < a->w; ++x) {
                // The increment stands behind the &&, so it runs for differing pixels alone. They
                // are all counted, but only the first three are reported.
                if (ra[x] != rb[x] && ++differing <= 3) {
                    ADD_FAILURE() << screen.name << " at " << size.width << "x" << size.height << ": pixel ("
                                  << x << ", " << y << ") is " << std::hex << ra[x] << " with the list, "
                                  << rb[x] << " without";
                }
            }
        }
        return differing;
    }

    ke::testing::Harness harness_;
    desktop_test::TempDir dir_;
    std::string backdrop_, sprite_;
};

TEST_F(DrawingList, ScreensMatchTheSameScreensDrawnAsTheyCome) {
    // None of these alphas is 255, so what lies beneath always shows through. The rose has unequal
    // channels, so a mix-up between channels would show, which black could not reveal.
    constexpr ke::Color4B kOverlay{0, 0, 0, 180}, kBand{0, 0, 0, 80}, kRose{230, 40, 90, 144};
    // Asked at drawing time rather than stored, because the screens are built once, before the
    // loop at the end sets either frame size.
    const auto frame = [] { return ke::Director::get().getDesignSize(); };
    // A backdrop reaching past every edge, as a board's does.
    const auto backdrop = [&](ke::Renderer& r) {
        const ke::Size f = frame();
        // The edges fall on fractions: at a width of 203 the picture spans -0.7 to 204.2.
        r.drawPicture(picture(backdrop_, {-0.7f, -1.3f, f.width + 1.9f, f.height + 2.6f}));
    };
    const auto overlay = [&](ke::Renderer& r) {
        const ke::Size f = frame();
        r.drawRect({0, 0, f.width, f.height}, {}, kOverlay);
        // Overlaps the full dim in the middle three fifths, so pixels there take two dims and
        // those at the sides one.
        r.drawRect({f.width / 5, 0, f.width * 3 / 5, f.height}, {}, kBand);
    };
    const auto sprite = [&](ke::Renderer& r) {
        r.drawPicture(picture(sprite_, {9.5f, 7.25f, 37.4f, 26.1f}));
    };
    const std::vector<Screen> screens = {
        {"a backdrop past every edge", backdrop},
        {"a backdrop exactly over the frame",
         [&](ke::Renderer& r) {
             r.drawPicture(picture(backdrop_, {0, 0, frame().width, frame().height}));
         }},
        {"a backdrop a little short of the right edge",
         [&](ke::Renderer& r) {
             // Opaque, yet 3.5 short on the right: the cleared strip there must survive, although
             // the picture reaches past the bottom.
             r.drawPicture(picture(backdrop_, {0, 0, frame().width - 3.5f, frame().height + 1}));
         }},
        {"a see-through picture over the frame",
         [&](ke::Renderer& r) {
             // Covers the whole frame, but its alpha lets the clear show through, so covering
             // alone is no reason to drop what is below.
             r.drawPicture(picture(sprite_, {-2, -2, frame().width + 4, frame().height + 4}));
         }},
        {"a faded backdrop",
         [&](ke::Renderer& r) {
             const ke::Size f = frame();
             // The file has no alpha, but the opacity of 200 still mixes it with the clear.
             r.drawPicture(picture(backdrop_, {-1, -1, f.width + 2, f.height + 2}, 200));
         }},
        {"a backdrop within a clip",
         [&](ke::Renderer& r) {
             // At 203 by 101 the clip spans x 4 to 197 and y 3 to 97. The backdrop would cover the
             // frame but for the clip, so the border outside must keep the clear.
             r.pushClip({4, 3, frame().width - 10, frame().height - 7}, {});
             backdrop(r);
             r.popClip();
         }},
        {"an opaque fill of the frame, then a backdrop",
         [&](ke::Renderer& r) {
             // The backdrop hides this fill entirely, while the sprite drawn after it must remain.
             r.drawRect({0, 0, frame().width, frame().height}, {}, {20, 90, 160, 255});
             backdrop(r);
             sprite(r);
         }},
        {"an opaque fill of the frame alone",
         [&](ke::Renderer& r) {
             r.drawRect({0, 0, frame().width, frame().height}, {}, {20, 90, 160, 255});
         }},
        {"an opaque fill of the frame within a clip",
         [&](ke::Renderer& r) {
             r.pushClip({0, 0, frame().width / 2, frame().height}, {});
             r.drawRect({0, 0, frame().width, frame().height}, {}, {20, 90, 160, 255});
             r.popClip();
         }},
        {"an overlay's dims stacked over a board",
         [&](ke::Renderer& r) {
             backdrop(r);
             sprite(r);
             overlay(r);
             sprite(r);
         }},
        {"stacked dims within a clip",
         [&](ke::Renderer& r) {
             backdrop(r);
             r.pushClip({3, 5, frame().width / 2, frame().height / 2}, {});
             overlay(r);
             r.popClip();
             // Drawn after the clip is popped and starting outside it at (1, 1), so it must not be
             // cut by the clip that held the dims before it.
             r.drawRect({1, 1, 30, 20}, {}, kRose);
         }},
        {"a picture between the backdrop and each dim",
         [&](ke::Renderer& r) {
             backdrop(r);
             r.drawRect({0, 0, frame().width, frame().height}, {}, kOverlay);
             // The sprite lies over the first dim and partly under the next, so the two dims
             // cannot be merged across it without changing its colours.
             sprite(r);
             r.drawRect({5, 5, 40, 30}, {}, kBand);
         }},
        {"a picture at its own size between dims",
         [&](ke::Renderer& r) {
             backdrop(r);
             r.drawRect({0, 0, frame().width, frame().height}, {}, kOverlay);
             // The destination is 11 by 9 at whole coordinates, the sprite's own size, so no
             // scaling is involved.
             r.drawPicture(picture(sprite_, {20, 10, 11, 9}));
             r.drawRect({2, 2, frame().width - 4, 20}, {}, kRose);
         }},
        {"pictures shrunk and tinted between dims",
         [&](ke::Renderer& r) {
             backdrop(r);
             r.drawRect({0, 0, frame().width, frame().height}, {}, kOverlay);
             // Smaller than the sprite's 11 by 9, with both an opacity and a colour applied.
             ke::PictureDraw tinted = picture(sprite_, {14.3f, 8.6f, 9.4f, 7.3f}, 190);
             tinted.color = {255, 211, 90};
             r.drawPicture(tinted);
             r.drawRect({2, 2, frame().width - 4, 20}, {}, kRose);
             // Lies within the rose band, from y 3.1 to 7.5 against 2 to 22, so it must come out
             // on top of that dim.
             r.drawPicture(picture(sprite_, {30.2f, 3.1f, 5.2f, 4.4f}));
         }},
        {"a turned rectangle between dims",
         [&](ke::Renderer& r) {
             backdrop(r);
             overlay(r);
             // Once turned, its edges no longer run along rows and columns, and it sits between
             // dims that do.
             r.drawRect({10, 5, 30, 8}, ke::AffineTransform::rotation(23), {255, 240, 200, 100});
             r.drawRect({0, 0, frame().width, frame().height}, {}, kBand);
         }},
        {"dims under a later backdrop",
         [&](ke::Renderer& r) {
             sprite(r);
             overlay(r);
             // Hides the sprite and both dims before it; the rose strip that follows must still be
             // laid over it.
             backdrop(r);
             r.drawRect({0, 0, frame().width, 12}, {}, kRose);
         }},
        {"more dims than one pass lays, overlapping and past the edges",
         [&](ke::Renderer& r) {
             backdrop(r);
             // Eleven dims, and a twelfth after the loop. They run from x -9 to 22 for the first
             // to 51 to 142 for the last, past the right edge of the 61-wide frame. Alphas go from
             // 30 to 230, so none is opaque and their order matters.
             for (int i = 0; i < 11; ++i) {
                 const float at = static_cast<float>(i * 6) - 9;
                 r.drawRect({at, at / 2, 40 + at, 30}, {},
                            {static_cast<uint8_t>(i * 23), 200, static_cast<uint8_t>(255 - i * 20),
                             static_cast<uint8_t>(30 + i * 20)});
             }
             r.drawRect({-5, -5, frame().width + 10, frame().height + 10}, {}, kOverlay);
         }},
    };
    // One wide frame and one tall, with odd widths that make the half-width clips end on a half
    // pixel.
    for (const ke::Size size : {ke::Size{203, 101}, ke::Size{61, 130}}) {
        for (const Screen& screen : screens) {
            EXPECT_EQ(differingPixels(size, screen), 0)
                << screen.name << " at " << size.width << "x" << size.height;
        }
    }
}

// The dims' loops take 16, 8 and 4 pixels a step as the machine allows, then one, or look each
// channel up in tables of what the tints make of it: a row of 125 pixels (16 x 7 + 8 + 4 + 1)
// goes through each. Laid over it whole on each vector unit, with one tint or several in one pass
// (coloured ones, whose channels take tables of their own, and black ones), it must equal the
// same row laid one pixel at a time, tint after tint.
TEST(DimLoops, EveryStepWidthGivesTheBytesOfOnePixelAtATime) {
    constexpr int kWidth = 125;
    std::vector<uint32_t> row(kWidth);
    for (int x = 0; x < kWidth; ++x) {
        // The unsigned product wraps, giving scattered bytes that are the same on every run.
        row[x] = static_cast<uint32_t>(x * 0x9E3779B9u) ^ (static_cast<uint32_t>(x) << 24);
    }
    for (int alpha = 0; alpha < 256; ++alpha) {
        const auto a = static_cast<uint8_t>(alpha);
        // Alpha takes every value, both ends included. At 200 this tint is {200, 17, 55, 200}, and
        // the two blacks below have alphas 55 and 200.
        const sdl::Tint coloured = sdl::tintOf({a, 17, static_cast<uint8_t>(255 - alpha), a});
        const sdl::Tint black = sdl::tintOf({0, 0, 0, static_cast<uint8_t>(255 - alpha)});
        const sdl::Tint blackToo = sdl::tintOf({0, 0, 0, a});
        // One to three tints, with the coloured one first, between blacks or absent, so that both
        // the order and the mix of kinds are exercised.
        const std::vector<std::vector<sdl::Tint>> sets = {
            {coloured}, {coloured, black}, {black}, {black, blackToo}, {blackToo, coloured, black}};
        for (const std::vector<sdl::Tint>& tints : sets) {
            const int count = static_cast<int>(tints.size());
            std::vector<uint32_t> apart = row;
            for (const sdl::Tint& tint : tints) {
                for (int x = 0; x < kWidth; ++x) {
                    // The reference: a width of 1 and a single tint leave no room for wider steps
                    // or for joining tints. The outer loop finishes one tint over the row before
                    // the next begins.
                    sdl::blendRow(&apart[x], 1, &tint, 1, sdl::VectorUnit::k16Bytes);
                }
            }
            for (const sdl::VectorUnit unit :
                 {sdl::VectorUnit::k16Bytes, sdl::VectorUnit::k32Bytes, sdl::VectorUnit::k64Bytes}) {
                // blendRow() works in place, so each unit needs a fresh copy of the row.
                std::vector<uint32_t> whole = row;
                sdl::blendRow(whole.data(), kWidth, tints.data(), count, unit);
                // Fatal on the first mismatch, as there are 256 * 5 * 3 = 3840 comparisons of
                // whole rows.
                ASSERT_EQ(whole, apart)
                    << "alpha " << alpha << ", " << count << " tints, unit " << static_cast<int>(unit);
            }
        }
    }
}

}  // namespace
