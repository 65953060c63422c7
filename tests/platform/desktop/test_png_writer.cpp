// Screenshots as PNG: every pixel comes back exactly as drawn, whatever the frame's shape, and
// the pictures written on their own thread arrive complete, with a fault for each that cannot.
#include "platform/desktop/png_writer.h"

#include "platform/desktop/run_deflate.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/png_decoder.h"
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

std::vector<uint32_t> pixelsOf(const SDL_Surface* s);

// The pixels of a PNG file as the system's own PNG reader sees them, as XRGB; the game's own
// reader must see the same.
std::vector<uint32_t> readBack(const std::string& path, int* width, int* height) {
    Surface loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        ADD_FAILURE() << path << ": " << IMG_GetError();
        return {};
    }
    Surface xrgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
    *width = xrgb->w;
    *height = xrgb->h;
    std::vector<uint32_t> pixels = pixelsOf(xrgb.get());
#ifdef KE_HAVE_PNG_DECODER
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    sdl::PngDecoded ours = sdl::decodePng(bytes);
    Surface decoded(ours.surface);
    EXPECT_EQ(ours.verdict, sdl::PngVerdict::kDecoded) << path << ": " << ours.fault;
    if (decoded) {
        Surface ourXrgb(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGB888, 0));
        EXPECT_EQ(pixelsOf(ourXrgb.get()), pixels) << path << ": the game's own reader";
    }
#endif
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
        ASSERT_TRUE(writePngInHalves(used.get(), path, &fault)) << fault;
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
        ASSERT_TRUE(writePngInHalves(frame.get(), path, &fault)) << fault;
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

// The screens' deflate: whatever the picture, whole or in parts, with every step of pixels the
// machine has, any deflate reader gets back exactly its rows as a PNG holds them; repeats pack
// small, and pictures without repeats grow by at most an eighth.
TEST(RunDeflate, EveryPixelComesBackWhateverItsRepeats) {
    using Bytes = std::vector<uint8_t>;
    using Pixels = std::vector<uint32_t>;
    uint32_t state = 7;
    const auto noise = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    // Pixels is the picture so far, width pixels a row; the top byte is never packed.
    const struct Case {
        const char* what;
        size_t width, height;
        std::function<uint32_t(size_t x, size_t y, const Pixels&)> pixel;
        size_t most;  // the packed size at most
    } cases[] = {
        {"nothing", 5, 0, [](size_t, size_t, const Pixels&) { return 0u; }, 2},
        {"rows without pixels", 0, 4, [](size_t, size_t, const Pixels&) { return 0u; }, 8},
        {"a row of one pixel", 1, 9,
         [&](size_t, size_t y, const Pixels&) { return y < 5 ? noise() : 0x00ff8000u; }, 9 * 4 + 8},
        {"one colour, runs past the longest repeat", 1000, 4,
         [](size_t, size_t, const Pixels&) { return 0x00c8c8c8u; }, 4 * 3001 / 50},
        {"a first row of runs around the longest repeat", 700, 3,
         [](size_t x, size_t, const Pixels&) {
             // Runs of 85 to 88 pixels (255 to 264 bytes), one colour each.
             size_t from = 0;
             for (uint32_t n = 0;; ++n) {
                 const size_t run = 85 + n % 4;
                 if (x < from + run) {
                     return 0x00102030u * (n + 1);
                 }
                 from += run;
             }
         },
         700 * 3 * 3 / 20},
        {"noise at an odd width, the top byte noise too", 333, 7,
         [&](size_t, size_t, const Pixels&) { return noise(); }, 333 * 3 * 7 * 9 / 8 + 16},
        {"rows repeating a noisy first row", 301, 50,
         [&](size_t x, size_t y, const Pixels& p) { return y == 0 ? noise() : p[x] ^ 0xff000000u; },
         301 * 3 * 9 / 8 + 49 * 904 / 258 * 3},
        {"a repeat of the row above across a row's end, a byte past the longest", 100, 3,
         [&](size_t x, size_t y, const Pixels& p) {
             // The last 40 pixels of row 1 and the first 46 of row 2, with the filter byte
             // between them: 259 bytes.
             return (y == 1 && x >= 60) || (y == 2 && x < 46) ? p[(y - 1) * 100 + x] : noise();
         },
         300 * 3 * 9 / 8},
        {"pixels in short runs that shift along the rows", 173, 31,
         [](size_t x, size_t y, const Pixels&) {
             return static_cast<uint32_t>((x + y) / 5 % 3) * 0x00405060u;
         },
         173 * 3 * 31 / 2},
        {"a row too long to look back to", 11000, 3,
         [&](size_t x, size_t y, const Pixels& p) { return y == 0 ? noise() : p[x]; },
         3 * 11000 * 3 * 9 / 8 + 16},
        {"a repeat reaching the last byte", 37, 5,
         [&](size_t x, size_t y, const Pixels&) {
             return y < 3 ? noise() : 0x00010203u * static_cast<uint32_t>(x < 20);
         },
         37 * 3 * 3 * 9 / 8 + 40},
    };
    std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> reader(
        libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
    for (const Case& c : cases) {
        // The rows as a frame holds them, a few bytes of noise between rows.
        const size_t pitch = c.width * 4 + 12;
        Pixels pixels;
        Bytes frame(pitch * c.height);
        Bytes rows;  // as a PNG holds them
        for (size_t y = 0; y < c.height; ++y) {
            rows.push_back(0);
            for (size_t x = 0; x < c.width; ++x) {
                const uint32_t pixel = c.pixel(x, y, pixels);
                pixels.push_back(pixel);
                std::memcpy(frame.data() + y * pitch + 4 * x, &pixel, 4);
                rows.insert(rows.end(), {static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 8),
                                         static_cast<uint8_t>(pixel)});
            }
            for (size_t b = c.width * 4; b < pitch; ++b) {
                frame[y * pitch + b] = static_cast<uint8_t>(noise());
            }
        }
        const auto unpacks = [&](const Bytes& packed, const std::string& how) {
            Bytes back(rows.size() + 1);
            size_t got = 0;
            ASSERT_EQ(libdeflate_deflate_decompress(reader.get(), packed.data(), packed.size(), back.data(),
                                                    back.size(), &got),
                      LIBDEFLATE_SUCCESS)
                << c.what << how;
            back.resize(got);
            EXPECT_EQ(back, rows) << c.what << how;
        };
        // The rows unpacked again are the pixels, their top byte cleared (the contact sheet's way).
        Pixels unpacked(c.width * c.height);
        for (size_t y = 0; y < c.height; ++y) {
            unpackRow(rows.data() + y * (c.width * 3 + 1) + 1, c.width, unpacked.data() + y * c.width);
        }
        Pixels colours = pixels;
        for (uint32_t& pixel : colours) {
            pixel &= 0xffffffu;
        }
        EXPECT_EQ(unpacked, colours) << c.what << ", unpacked";
        for (const size_t step : {16, 8, 4}) {
            if (useDeflateSteps(step) != step) {
                continue;  // a step this machine does not have
            }
            const std::string how = ", steps of " + std::to_string(step);
            // zlib's checksum of the rows comes with them, and that of parts joins into the whole's.
            const auto rowsAdler = static_cast<uint32_t>(libdeflate_adler32(1, rows.data(), rows.size()));
            Bytes packed;
            uint32_t adler = 0;
            runDeflateRows(frame.data(), c.width, pitch, 0, c.height, true, &packed, &adler);
            unpacks(packed, how);
            EXPECT_EQ(adler, rowsAdler) << c.what << how;
            EXPECT_LE(packed.size(), c.most) << c.what << how;
            // Packed in three parts, as several threads pack a large picture, one of them empty
            // when there is little: the parts appended are one stream of the same rows.
            Bytes parts;
            const size_t cuts[] = {0, c.height / 3, c.height / 3, c.height};
            uint32_t joined = 1;
            for (size_t k = 0; k + 1 < std::size(cuts); ++k) {
                uint32_t part = 0;
                runDeflateRows(frame.data(), c.width, pitch, cuts[k], cuts[k + 1], k + 2 == std::size(cuts),
                               &parts, &part);
                joined = joinedAdler32(joined, part, (cuts[k + 1] - cuts[k]) * (c.width * 3 + 1));
            }
            unpacks(parts, how + ", in parts");
            EXPECT_EQ(joined, rowsAdler) << c.what << how << ", in parts";
        }
    }
    useDeflateSteps(16);
}

}  // namespace
}  // namespace desktop
