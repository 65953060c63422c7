// The SDL drawing backend on a memory frame: where pictures, rectangles and text land on the
// frame's pixels for each kind of transform, clip, fade and scale the engine hands it.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <functional>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/text.h"
#include "platform/desktop/screenshot.h"
#include "platform/sdl/sdl_renderer.h"
#include "tests/platform/desktop/run_program.h"
#include "tests/platform/sdl/same_colours.h"

namespace desktop {
namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
constexpr int kFrameW = 200, kFrameH = 100;
const char* const kFont = "res/fonts/lintsec_.ttf";  // laid by tools/setup.sh

// A picture of four coloured quarters: red top-left, green top-right, blue bottom-left, white
// bottom-right. turned: stored a quarter turn clockwise, as a sprite sheet may keep a frame.
void writeQuarters(const std::string& path, int width, int height, bool turned) {
    const int w = turned ? height : width, h = turned ? width : height;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The pixel of the upright picture shown here.
            const int ux = turned ? y : x;
            const int uy = turned ? height - 1 - x : y;
            const bool right = ux >= width / 2, bottom = uy >= height / 2;
            const Rgb c = bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
            static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
                0xFF000000u | (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) |
                static_cast<uint32_t>(c.b);
        }
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

class Drawing : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        SDL_Init(0);
        TTF_Init();
        IMG_Init(IMG_INIT_PNG);
    }
    static void TearDownTestSuite() {
        IMG_Quit();
        TTF_Quit();
        SDL_Quit();
    }

    void SetUp() override {
        ke::Director::get().setFrameSize({kFrameW, kFrameH});
        std::string fault;
        camera_ = ScreenCamera::create({kFrameW, kFrameH}, &fault);
        ASSERT_TRUE(camera_) << fault;
        quarters_ = dir_ / "quarters.png";
        turned_ = dir_ / "turned.png";
        writeQuarters(quarters_, 40, 20, false);
        writeQuarters(turned_, 40, 20, true);
    }

    void frame(const std::function<void(ke::Renderer&)>& draw) {
        ke::Renderer& renderer = camera_->getRenderer();
        renderer.beginFrame(ke::Director::get().getDesignSize());
        draw(renderer);
        renderer.endFrame();
        camera_->flush();
    }

    // The frame's colour at a design point (y up).
    Rgb at(float x, float y) const {
        const float scale = ke::Director::get().getContentScale();
        SDL_Surface* s = camera_->getSurface();
        const int px = static_cast<int>(x * scale), py = static_cast<int>(kFrameH - y * scale);
        const uint32_t v = static_cast<const uint32_t*>(s->pixels)[py * (s->pitch / 4) + px];
        return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>(v & 0xFF)};
    }

    // The quarters picture over the design rectangle (100, 20) 40 by 20.
    ke::PictureDraw quarters(const ke::AffineTransform& world = {}) const {
        ke::PictureDraw draw;
        draw.picture = quarters_;
        draw.destRect = {100, 20, 40, 20};
        draw.world = world;
        return draw;
    }

    // The colours of the four quarters of the rectangle (100, 20) 40 by 20 on the frame.
    std::vector<Rgb> quartersShown() const { return {at(110, 35), at(130, 35), at(110, 25), at(130, 25)}; }

    ke::testing::Harness harness_;
    desktop_test::TempDir dir_;
    std::unique_ptr<ScreenCamera> camera_;
    std::string quarters_, turned_;
};

TEST_F(Drawing, ARectangleLandsWithYUpFromTheBottomLeft) {
    frame([](ke::Renderer& r) { r.drawRect({10, 10, 50, 20}, {}, {255, 0, 0, 255}); });
    EXPECT_EQ(at(11, 11), kRed);
    EXPECT_EQ(at(59, 29), kRed);
    EXPECT_EQ(at(20, 35), kBlack);  // above it
    EXPECT_EQ(at(65, 20), kBlack);  // right of it
    EXPECT_EQ(at(20, 5), kBlack);   // below it
}

TEST_F(Drawing, PicturesFollowTheirTransform) {
    const auto about = [](const ke::AffineTransform& t) {
        // Turned or mirrored about the rectangle's centre (120, 30).
        return ke::AffineTransform::translation(120, 30) * t * ke::AffineTransform::translation(-120, -30);
    };
    struct Case {
        const char* what;
        ke::AffineTransform world;
        bool flippedX;
        bool turnedSource;
        std::vector<Rgb> shown;  // top-left, top-right, bottom-left, bottom-right
    };
    const Case cases[] = {
        {"upright", {}, false, false, {kRed, kGreen, kBlue, kWhite}},
        {"flipped", {}, true, false, {kGreen, kRed, kWhite, kBlue}},
        {"half a turn",
         about(ke::AffineTransform::rotation(180)),
         false,
         false,
         {kWhite, kBlue, kGreen, kRed}},
        {"mirrored upside down",
         about(ke::AffineTransform::scaling(1, -1)),
         false,
         false,
         {kBlue, kWhite, kRed, kGreen}},
        {"mirrored by a negative x scale",
         about(ke::AffineTransform::scaling(-1, 1)),
         false,
         false,
         {kGreen, kRed, kWhite, kBlue}},
        {"stored turned in its sheet", {}, false, true, {kRed, kGreen, kBlue, kWhite}},
        {"stored turned and flipped", {}, true, true, {kGreen, kRed, kWhite, kBlue}},
        {"stored turned, half a turn",
         about(ke::AffineTransform::rotation(180)),
         false,
         true,
         {kWhite, kBlue, kGreen, kRed}},
    };
    for (const Case& c : cases) {
        ke::PictureDraw draw = quarters(c.world);
        draw.flippedX = c.flippedX;
        if (c.turnedSource) {
            draw.picture = turned_;
            draw.rotated = true;
            draw.sourceRect = {0, 0, 20, 40};  // the sheet's pixels: the frame's height by its width
        }
        frame([&](ke::Renderer& r) { r.drawPicture(draw); });
        EXPECT_EQ(quartersShown(), c.shown) << c.what;
    }
}

TEST_F(Drawing, AQuarterTurnClockwiseTurnsThePictureOnItsSide) {
    // Turned about its centre (120, 30), the 40 by 20 picture stands 20 wide and 40 tall.
    const ke::AffineTransform world = ke::AffineTransform::translation(120, 30) *
                                      ke::AffineTransform::rotation(90) *
                                      ke::AffineTransform::translation(-120, -30);
    frame([&](ke::Renderer& r) { r.drawPicture(quarters(world)); });
    // The top-left quarter (red) turns to the top-right, the bottom-left (blue) to the top-left.
    EXPECT_EQ(at(115, 45), kBlue);
    EXPECT_EQ(at(125, 45), kRed);
    EXPECT_EQ(at(115, 15), kWhite);
    EXPECT_EQ(at(125, 15), kGreen);
    EXPECT_EQ(at(105, 30), kBlack);  // where the upright picture's left end was
}

TEST_F(Drawing, APartOfThePictureFillsOnlyItsPart) {
    // A loading bar at half: the left half of the picture over the left half of its box.
    ke::PictureDraw draw = quarters();
    draw.sourceRect = {0, 0, 20, 20};
    draw.destRect = {100, 20, 20, 20};
    frame([&](ke::Renderer& r) { r.drawPicture(draw); });
    EXPECT_EQ(quartersShown(), (std::vector<Rgb>{kRed, kBlack, kBlue, kBlack}));
}

TEST_F(Drawing, TintAndOpacityShadeThePicture) {
    ke::PictureDraw draw = quarters();
    draw.color = {255, 0, 0};
    draw.opacity = 128;
    frame([&](ke::Renderer& r) { r.drawPicture(draw); });
    const Rgb whiteQuarter = at(130, 25);
    EXPECT_NEAR(whiteQuarter.r, 128, 2);
    EXPECT_EQ(whiteQuarter.g, 0);
    EXPECT_EQ(whiteQuarter.b, 0);

    draw.opacity = 0;
    frame([&](ke::Renderer& r) { r.drawPicture(draw); });
    EXPECT_EQ(at(130, 25), kBlack);
}

TEST_F(Drawing, TranslucentRectanglesBlendWithinTheClip) {
    frame([](ke::Renderer& r) {
        r.drawRect({0, 0, 200, 100}, {}, {255, 0, 0, 255});
        r.pushClip({0, 0, 100, 100}, {});
        // The dimmed backdrop of an overlay: black at 180 of 255 over everything.
        r.drawRect({0, 0, 200, 100}, {}, {0, 0, 0, 180});
        r.popClip();
        r.drawRect({150, 0, 50, 50}, {}, {0, 0, 255, 128});
    });
    const Rgb dimmed = at(50, 50);
    EXPECT_NEAR(dimmed.r, 75, 2);
    EXPECT_EQ(dimmed.g, 0);
    EXPECT_EQ(at(120, 80), kRed);  // outside the clip
    const Rgb mixed = at(175, 25);
    EXPECT_NEAR(mixed.r, 127, 2);
    EXPECT_NEAR(mixed.b, 128, 2);
}

// Our own enlarging and nearest-pixel copies draw into the frame where SDL would have drawn: a
// screen drawn with them must leave the very colours SDL alone leaves, with SDL's own copies
// before and after them (a picture at its own size after its enlarged twin), for a picture shrunk,
// tinted and faded, and for a line of text shrunk and tinted, as a results board shows them.
TEST_F(Drawing, OurCopiesLeaveTheColoursSdlLeaves) {
    const std::string translucent = dir_ / "translucent.png";
    {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 9, 7, 32, SDL_PIXELFORMAT_ARGB8888);
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                const uint32_t alpha = static_cast<uint32_t>((x * 37 + y * 61) % 256);
                static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
                    (alpha << 24) | (static_cast<uint32_t>(x * 28) << 16) |
                    (static_cast<uint32_t>(y * 40) << 8) | 90;
            }
        }
        IMG_SavePNG(s, translucent.c_str());
        SDL_FreeSurface(s);
    }
    const auto draw = [&](ke::Renderer& r) {
        r.drawRect({0, 0, kFrameW, kFrameH}, {}, {40, 160, 220, 255});
        ke::PictureDraw backdrop = quarters();
        backdrop.destRect = {-30, -20, 260, 150};  // past every edge of the frame
        r.drawPicture(backdrop);
        ke::PictureDraw enlarged;
        enlarged.picture = translucent;
        enlarged.destRect = {12.3f, 8.6f, 61.7f, 47.2f};
        r.drawPicture(enlarged);
        ke::PictureDraw ownSize = enlarged;
        ownSize.destRect = {150, 30, 9, 7};
        r.drawPicture(ownSize);
        ke::PictureDraw shrunk = enlarged;
        shrunk.destRect = {100.3f, 70.6f, 7.4f, 5.6f};
        shrunk.color = {255, 211, 90};
        shrunk.opacity = 190;
        r.drawPicture(shrunk);
        if (ke::Files::get().exists(kFont)) {
            ke::TextDraw text;
            text.text = "KILLED 2";
            text.font = kFont;
            text.fontSize = 30;
            text.box = ke::measureText(text.text, kFont, text.fontSize);
            text.world = ke::AffineTransform::translation(30, 60) * ke::AffineTransform::scaling(0.7f, 0.7f);
            text.color = {232, 238, 245};
            r.drawText(text);
        }
    };
    // The same frame drawn by SDL alone.
    SDL_Surface* sdlFrame = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* sdlRenderer = SDL_CreateSoftwareRenderer(sdlFrame);
    ASSERT_TRUE(sdlRenderer) << SDL_GetError();
    {
        sdl::SdlRenderer bySdl(sdlRenderer);
        bySdl.beginFrame(ke::Director::get().getDesignSize());
        draw(bySdl);
        bySdl.endFrame();
        SDL_RenderFlush(sdlRenderer);
    }
    frame(draw);
    const SDL_Surface* ours = camera_->getSurface();
    EXPECT_EQ(sdl_test::differingColours(sdlFrame, ours), 0);
    SDL_DestroyRenderer(sdlRenderer);
    SDL_FreeSurface(sdlFrame);
}

TEST_F(Drawing, ClipsNestAndEndWithTheirPop) {
    frame([](ke::Renderer& r) {
        r.pushClip({0, 0, 50, 50}, {});
        r.pushClip({0, 0, 100, 100}, ke::AffineTransform::translation(25, 25));
        r.drawRect({0, 0, 200, 100}, {}, {255, 0, 0, 255});
        r.popClip();
        r.popClip();
        r.drawRect({150, 0, 10, 10}, {}, {0, 255, 0, 255});
    });
    EXPECT_EQ(at(30, 30), kRed);
    EXPECT_EQ(at(10, 10), kBlack);  // inside the outer clip only
    EXPECT_EQ(at(60, 30), kBlack);  // inside the inner clip only
    EXPECT_EQ(at(155, 5), kGreen);  // after both pops
}

TEST_F(Drawing, ClipsThatDoNotMeetShowNothing) {
    frame([&](ke::Renderer& r) {
        r.pushClip({0, 0, 20, 20}, {});
        r.pushClip({60, 60, 20, 20}, {});
        r.drawRect({0, 0, 200, 100}, {}, {255, 0, 0, 255});
        r.drawPicture(quarters());
        r.popClip();
        r.drawRect({0, 0, 200, 100}, {}, {0, 0, 255, 255});
        r.popClip();
    });
    EXPECT_EQ(at(10, 10), kBlue);
    EXPECT_EQ(at(70, 70), kBlack);
    EXPECT_EQ(at(110, 35), kBlack);
}

TEST_F(Drawing, DesignPointsScaleToTheFrame) {
    // A 400 by 200 point design on the 200 by 100 frame: half a pixel a point.
    ke::Director::get().setDesignResolution({400, 200}, ke::FitPolicy::kFixedHeight);
    ASSERT_FLOAT_EQ(ke::Director::get().getContentScale(), 0.5f);
    frame([](ke::Renderer& r) {
        r.drawRect({0, 0, 100, 100}, {}, {255, 0, 0, 255});
        r.drawRect({300, 100, 100, 100}, {}, {0, 255, 0, 255});
    });
    EXPECT_EQ(at(98, 98), kRed);
    EXPECT_EQ(at(102, 98), kBlack);
    EXPECT_EQ(at(398, 198), kGreen);  // the frame's top-right corner
}

TEST_F(Drawing, ATurnedRectangleIsFilledAsTurned) {
    // A 60 by 10 bar turned a quarter clockwise about its left end's middle (20, 50).
    const ke::AffineTransform world =
        ke::AffineTransform::translation(20, 50) * ke::AffineTransform::rotation(90);
    frame([&](ke::Renderer& r) { r.drawRect({0, -5, 60, 10}, world, {255, 255, 255, 255}); });
    EXPECT_EQ(at(20, 30), kWhite);  // pointing down the frame now
    EXPECT_EQ(at(50, 50), kBlack);  // where it pointed before
    EXPECT_EQ(at(27, 30), kBlack);  // beside it: 5 points each side of its middle
    EXPECT_EQ(at(20, 52), kBlack);  // above the end it turned about

    // Turned by 45 degrees and half see-through over red, as the rays behind the results board.
    const ke::AffineTransform diagonal =
        ke::AffineTransform::translation(100, 50) * ke::AffineTransform::rotation(45);
    frame([&](ke::Renderer& r) {
        r.drawRect({0, 0, 200, 100}, {}, {255, 0, 0, 255});
        r.drawRect({-40, -5, 80, 10}, diagonal, {0, 0, 255, 128});
    });
    const Rgb mixed = at(100 + 20, 50 - 20);  // along the bar, which now runs down to the right
    EXPECT_NEAR(mixed.r, 127, 2);
    EXPECT_NEAR(mixed.b, 128, 2);
    EXPECT_EQ(at(100 + 20, 50 + 20), kRed);  // across from it
}

// The workbench's bench is a JPEG: the engine sizes it from its header and the frame shows it as it
// shows a PNG (within what the JPEG's compression leaves of each colour).
TEST_F(Drawing, AJpegIsSizedFromItsHeaderAndDrawnLikeAPng) {
    IMG_Init(IMG_INIT_JPG);
    const std::string jpeg = dir_ / "quarters.jpg";
    SDL_Surface* decoded = IMG_Load(quarters_.c_str());
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(IMG_SaveJPG(decoded, jpeg.c_str(), 100), 0) << IMG_GetError();
    SDL_FreeSurface(decoded);
    ke::Size size;
    ASSERT_TRUE(ke::PictureInfo::sizeOf(jpeg, &size));
    EXPECT_EQ(size, ke::Size(40, 20));

    ke::PictureDraw draw = quarters();
    draw.picture = jpeg;
    frame([&](ke::Renderer& r) { r.drawPicture(draw); });
    const std::vector<Rgb> expected = {kRed, kGreen, kBlue, kWhite};
    const std::vector<Rgb> shown = quartersShown();
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(shown[i].r, expected[i].r, 24) << i;
        EXPECT_NEAR(shown[i].g, expected[i].g, 24) << i;
        EXPECT_NEAR(shown[i].b, expected[i].b, 24) << i;
    }
}

TEST_F(Drawing, EachPictureFileIsDecodedOnceAndAMissingOneReportedOnce) {
    ke::Files& files = ke::Files::get();
    const std::string root = files.getRoot();
    files.setRoot(dir_.path().string());
    ke::LogCapture log;
    frame([&](ke::Renderer& r) {
        ke::PictureDraw draw = quarters();
        r.drawPicture(draw);  // by its full path
        draw.picture = "quarters.png";
        r.drawPicture(draw);  // by a name that finds the same file
        draw.picture = "missing.png";
        r.drawPicture(draw);
        r.drawPicture(draw);
    });
    files.setRoot(root);
    EXPECT_EQ(camera_->getRenderer().getDecodedPictureCount(), 1u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("missing.png"), std::string::npos);
}

// The tour walks through more screens than their pictures may hold at once: within an allowance
// that holds no more than a scene draws, a new scene keeps only what it draws, and a picture
// coming back is decoded again and looks as it did.
TEST_F(Drawing, ANewSceneLetsGoOfThePicturesItDoesNotDraw) {
    const std::string other = dir_ / "other.png";
    writeQuarters(other, 20, 40, false);
    ke::PictureDraw second = quarters();
    second.picture = other;
    second.destRect = {20, 20, 20, 40};
    const auto both = [&](ke::Renderer& r) {
        r.drawPicture(quarters());
        r.drawPicture(second);
        ke::PictureDraw missing = quarters();
        missing.picture = "missing.png";
        r.drawPicture(missing);
    };
    const auto pixels = [&] {
        SDL_Surface* s = camera_->getSurface();
        const auto* first = static_cast<const uint8_t*>(s->pixels);
        return std::vector<uint8_t>(first, first + static_cast<size_t>(s->pitch) * s->h);
    };
    sdl::SdlRenderer& renderer = camera_->getRenderer();
    renderer.setPictureBytes(40 * 20 * 4);  // one of the two pictures
    ke::Director& director = ke::Director::get();
    ke::LogCapture log;

    director.runWithScene(ke::Scene::create());
    frame(both);
    const std::vector<uint8_t> firstShown = pixels();
    EXPECT_EQ(renderer.getHeldPictureCount(), 2u);
    // The same scene without one of its pictures for a frame (a popup closed): kept.
    frame([&](ke::Renderer& r) { r.drawPicture(quarters()); });
    EXPECT_EQ(renderer.getHeldPictureCount(), 2u);

    director.replaceScene(ke::Scene::create());
    frame([&](ke::Renderer& r) { r.drawPicture(quarters()); });
    EXPECT_EQ(renderer.getHeldPictureCount(), 1u);
    EXPECT_EQ(renderer.getDecodedPictureCount(), 2u);
    EXPECT_EQ(quartersShown(), (std::vector<Rgb>{kRed, kGreen, kBlue, kWhite}));

    director.replaceScene(ke::Scene::create());
    frame(both);
    EXPECT_EQ(renderer.getHeldPictureCount(), 2u);
    EXPECT_EQ(renderer.getDecodedPictureCount(), 3u);
    EXPECT_EQ(pixels(), firstShown);
    // A picture that could not be found is still reported once, however often the scene changes.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("missing.png"), std::string::npos);
}

// A 40 by 40 picture of four palette colours in bands, without a see-through one.
void writePaletteBands(const std::string& path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 40, 40, 8, SDL_PIXELFORMAT_INDEX8);
    const SDL_Color colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    SDL_SetPaletteColors(s->format->palette, colours, 0, 4);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = static_cast<uint8_t>(x / 10);
        }
    }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Pictures of earlier scenes stay while every picture held fits the allowance, so that one coming
// back is not decoded again. Past it the largest goes first; a palette picture first goes to its
// palette form (a quarter of its texture), from which it comes back without a decode and looks as
// it did.
TEST_F(Drawing, PicturesOfEarlierScenesStayWithinTheAllowance) {
    const std::string other = dir_ / "other.png", big = dir_ / "big.png", bands = dir_ / "bands.png";
    writeQuarters(other, 20, 40, false);  // 3,200 bytes as a texture, as quarters
    writeQuarters(big, 40, 40, false);    // 6,400
    writePaletteBands(bands);             // 6,400, and 1,600 in its palette form
    const auto draw = [&](const std::string& picture) {
        ke::PictureDraw d = quarters();
        d.picture = picture;
        d.destRect = {20, 20, 40, 40};
        return d;
    };
    sdl::SdlRenderer& renderer = camera_->getRenderer();
    renderer.setPictureBytes(9600);
    ke::Director& director = ke::Director::get();
    const auto scene = [&](const std::vector<std::string>& pictures) {
        director.replaceScene(ke::Scene::create());
        frame([&](ke::Renderer& r) {
            for (const std::string& picture : pictures) {
                r.drawPicture(draw(picture));
            }
        });
        EXPECT_LE(renderer.getHeldPictureBytes(), renderer.getPictureBytes());
    };
    director.runWithScene(ke::Scene::create());
    scene({quarters_, other});
    // Both earlier pictures are as large and as old: the one first by name goes.
    scene({big});
    EXPECT_EQ(renderer.getHeldPictureCount(), 2u);
    scene({quarters_});
    EXPECT_EQ(renderer.getDecodedPictureCount(), 3u);  // not decoded again

    scene({bands});
    const std::vector<Rgb> bandsShown = {at(25, 40), at(35, 40), at(45, 40), at(55, 40)};
    EXPECT_EQ(bandsShown, (std::vector<Rgb>{kRed, kGreen, kBlue, kWhite}));
    EXPECT_EQ(renderer.getHeldPictureCount(), 1u);  // both earlier ones went, the big one first
    scene({other});
    EXPECT_EQ(renderer.getDecodedPictureCount(), 5u);
    EXPECT_EQ(renderer.getHeldPictureBytes(), 3200u + 1600u);  // the bands in their palette form
    scene({bands});
    EXPECT_EQ(renderer.getDecodedPictureCount(), 5u);
    EXPECT_EQ((std::vector<Rgb>{at(25, 40), at(35, 40), at(45, 40), at(55, 40)}), bandsShown);
}

TEST_F(Drawing, TextIsDrawnInsideItsBox) {
    const std::string font = kFont;
    if (!ke::Files::get().exists(font)) {
        GTEST_SKIP() << "the game's font is laid by tools/setup.sh";
    }
    ke::TextDraw text;
    text.text = "Skip\nme";
    text.font = font;
    text.fontSize = 20;
    text.box = ke::measureText(text.text, font, text.fontSize);
    text.world = ke::AffineTransform::translation(20, 20);
    ASSERT_GT(text.box.width, 0);
    frame([&](ke::Renderer& r) { r.drawText(text); });
    int inside = 0, outside = 0;
    for (int y = 0; y < kFrameH; ++y) {
        for (int x = 0; x < kFrameW; ++x) {
            const bool lit = at(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f).r > 64;
            const bool inBox = x >= 18 && x <= 22 + text.box.width && y >= 18 && y <= 22 + text.box.height;
            (inBox ? inside : outside) += lit ? 1 : 0;
        }
    }
    EXPECT_GT(inside, 50);
    EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace desktop
