// Screenshots as PNG: every pixel comes back exactly as drawn, whatever the frame's shape, and
// the pictures written on their own thread arrive complete, with a fault for each that cannot.
#include "platform/desktop/png_writer.h"

#include "platform/desktop/run_deflate.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "run_program.h"

namespace desktop {
namespace {

using desktop_test::TempDir;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A frame whose every pixel differs from its neighbours in every channel, with flat runs too.
Surface pattern(int width, int height, uint32_t seed) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    uint32_t state = seed;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = y % 3 == 0 ? 0x00123456u : (state >> 8);
        }
    }
    return s;
}

// The pixels of a PNG file as the system's own PNG reader sees them, as XRGB.
std::vector<uint32_t> readBack(const std::string& path, int* width, int* height) {
    Surface loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        ADD_FAILURE() << path << ": " << IMG_GetError();
        return {};
    }
    Surface xrgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
    *width = xrgb->w;
    *height = xrgb->h;
    std::vector<uint32_t> pixels;
    for (int y = 0; y < xrgb->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(xrgb->pixels) + y * xrgb->pitch);
        for (int x = 0; x < xrgb->w; ++x) {
            pixels.push_back(row[x] & 0xffffffu);
        }
    }
    return pixels;
}

std::vector<uint32_t> pixelsOf(const SDL_Surface* s) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < s->h; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            pixels.push_back(row[x] & 0xffffffu);
        }
    }
    return pixels;
}

class PngWriterTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
    TempDir dir;
};

TEST_F(PngWriterTest, EveryPixelReadsBackExactlyOnEveryFrameShape) {
    const struct {
        int width, height;
    } shapes[] = {{1, 1}, {3, 2}, {1024, 768}, {1280, 720}, {720, 1280}, {7, 333}};
    for (const auto& shape : shapes) {
        const Surface frame = pattern(shape.width, shape.height, static_cast<uint32_t>(shape.width));
        const std::string path = (dir.path() / "frame.png").string();
        std::string fault;
        ASSERT_TRUE(writePng(frame.get(), path, &fault)) << fault;
        int width = 0, height = 0;
        EXPECT_EQ(readBack(path, &width, &height), pixelsOf(frame.get()))
            << shape.width << "x" << shape.height;
        EXPECT_EQ(width, shape.width);
        EXPECT_EQ(height, shape.height);
        // Packed inside its own pixels (the contact sheet's way): the same picture.
        Surface used(SDL_DuplicateSurface(frame.get()));
        ASSERT_TRUE(writePngUsingUp(used.get(), path, &fault)) << fault;
        EXPECT_EQ(readBack(path, &width, &height), pixelsOf(frame.get()))
            << shape.width << "x" << shape.height << " packed in place";
    }
    // A flat picture packs small and a noisy one hardly at all: both read back whole.
    for (const bool flat : {true, false}) {
        Surface frame = pattern(640, 480, 5);
        if (flat) {
            SDL_FillRect(frame.get(), nullptr, 0x00336699u);
        }
        const std::vector<uint32_t> drawn = pixelsOf(frame.get());
        const std::string path = (dir.path() / "flat.png").string();
        std::string fault;
        ASSERT_TRUE(writePngUsingUp(frame.get(), path, &fault)) << fault;
        int width = 0, height = 0;
        EXPECT_EQ(readBack(path, &width, &height), drawn) << (flat ? "flat" : "noisy");
    }
    // Another pixel format is converted first.
    const Surface frame = pattern(40, 30, 9);
    Surface rgba(SDL_ConvertSurfaceFormat(frame.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    const std::string path = (dir.path() / "converted.png").string();
    std::string fault;
    ASSERT_TRUE(writePng(rgba.get(), path, &fault)) << fault;
    int width = 0, height = 0;
    EXPECT_EQ(readBack(path, &width, &height), pixelsOf(frame.get()));
}

TEST_F(PngWriterTest, ShotsWrittenOnTheirOwnThreadArriveWholeAndFaultsAreNamed) {
    ShotWriter writer;
    std::vector<Surface> frames;
    for (uint32_t i = 0; i < 6; ++i) {
        frames.push_back(pattern(320, 240, i));
        std::string fault;
        ASSERT_TRUE(
            writer.write(frames.back().get(), (dir.path() / (std::to_string(i) + ".png")).string(), &fault))
            << fault;
        // The frame is drawn over at once, as the camera does: the shot keeps what it was.
        SDL_FillRect(frames.back().get(), nullptr, 0);
        frames.back() = pattern(320, 240, i);
    }
    // A folder that is not there cannot take a shot: said at once.
    std::string fault;
    EXPECT_FALSE(writer.write(frames[0].get(), (dir.path() / "missing" / "x.png").string(), &fault));
    EXPECT_FALSE(fault.empty());
    EXPECT_TRUE(writer.finish().empty());
    for (uint32_t i = 0; i < 6; ++i) {
        int width = 0, height = 0;
        EXPECT_EQ(readBack((dir.path() / (std::to_string(i) + ".png")).string(), &width, &height),
                  pixelsOf(frames[i].get()))
            << "shot " << i;
    }
}

// The screens' deflate: whatever the bytes, whole or in parts, any deflate reader gets them back
// exactly; repeats pack small, and bytes without repeats grow by at most an eighth.
TEST(RunDeflate, EveryByteComesBackWhateverItsRepeats) {
    using Bytes = std::vector<uint8_t>;
    uint32_t state = 7;
    const auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<uint8_t>(state >> 24);
    };
    const struct Case {
        const char* what;
        size_t size, pixel, row;
        std::function<uint8_t(size_t, const Bytes&)> byte;
        size_t most;  // the packed size at most
    } cases[] = {
        {"nothing", 0, 3, 7, [](size_t, const Bytes&) { return uint8_t{0}; }, 2},
        {"shorter than a repeat", 2, 3, 7, [](size_t, const Bytes&) { return uint8_t{9}; }, 4},
        {"one colour, runs past the longest repeat", 10000, 3, 3001,
         [](size_t, const Bytes&) { return uint8_t{200}; }, 10000 / 50},
        {"every byte value, no repeats", 4096, 3, 301, [&](size_t, const Bytes&) { return noise(); },
         4096 + 4096 / 8 + 2},
        {"rows repeating a noisy first row", 50 * 301, 3, 301,
         [&](size_t i, const Bytes& d) { return i < 301 ? noise() : d[i - 301]; }, 301 + 301 / 8 + 200},
        {"pixels of four bytes in short runs", 9000, 4, 400,
         [](size_t i, const Bytes&) { return static_cast<uint8_t>(i / 20 % 4 + i % 4); }, 9000 / 2},
        {"a row too long to look back to", 3 * 40000, 3, 40000,
         [&](size_t i, const Bytes& d) { return i < 40000 ? noise() : d[i - 40000]; }, 3 * 45000 + 2},
        {"a repeat ending on the last byte", 1000, 3, 100,
         [](size_t i, const Bytes&) { return static_cast<uint8_t>(i < 500 ? i : 1); }, 1000},
    };
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> reader(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    for (const Case& c : cases) {
        Bytes data;
        for (size_t i = 0; i < c.size; ++i) {
            data.push_back(c.byte(i, data));
        }
        Bytes packed;
        runDeflate(data.data(), data.size(), c.pixel, c.row, &packed);
        Bytes back(c.size + 1);
        size_t got = 0;
        ASSERT_EQ(libdeflate_deflate_decompress(reader.get(), packed.data(), packed.size(), back.data(),
                                                back.size(), &got),
                  LIBDEFLATE_SUCCESS)
            << c.what;
        back.resize(got);
        EXPECT_EQ(back, data) << c.what;
        EXPECT_LE(packed.size(), c.most) << c.what;
        // Packed in three parts, as several threads pack a large picture, one of them empty when
        // there is little: the parts appended are one stream of the same bytes.
        Bytes parts;
        const size_t cuts[] = {0, c.size / 3, c.size / 3, c.size};
        for (size_t k = 0; k + 1 < std::size(cuts); ++k) {
            runDeflatePart(data.data(), cuts[k], cuts[k + 1], c.pixel, c.row, k + 2 == std::size(cuts),
                           &parts);
        }
        back.assign(c.size + 1, 0);
        ASSERT_EQ(libdeflate_deflate_decompress(reader.get(), parts.data(), parts.size(), back.data(),
                                                back.size(), &got),
                  LIBDEFLATE_SUCCESS)
            << c.what << " in parts";
        back.resize(got);
        EXPECT_EQ(back, data) << c.what << " in parts";
    }
}

}  // namespace
}  // namespace desktop
