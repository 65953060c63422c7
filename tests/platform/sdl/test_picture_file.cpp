// Picture files decoded whole or refused: a JPEG the decoder had to patch up on the way (cut
// short, a bit flipped into a marker) is damage, named as a damaged PNG is, never drawn as
// garbage.
#include "platform/sdl/picture_file.h"

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/platform/desktop/run_program.h"

namespace sdl {
namespace {

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class PictureFileTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG); }
    static void TearDownTestSuite() { IMG_Quit(); }

    // A 160 x 120 JPEG of smooth colour bands, as the backdrops are.
    std::string writeJpeg(const std::string& name) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 160, 120, 32, SDL_PIXELFORMAT_RGB888);
        for (int y = 0; y < s->h; ++y) {
            for (int x = 0; x < s->w; ++x) {
                static_cast<Uint32*>(s->pixels)[y * (s->pitch / 4) + x] = SDL_MapRGB(
                    s->format, static_cast<Uint8>(x), static_cast<Uint8>(2 * y), static_cast<Uint8>(x ^ y));
            }
        }
        const std::string path = dir / name;
        EXPECT_EQ(IMG_SaveJPG(s, path.c_str(), 90), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        return path;
    }
    std::string write(const std::string& name, const std::string& bytes) {
        const std::string path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    desktop_test::TempDir dir;
};

TEST_F(PictureFileTest, AWholeJpegDecodesOpaqueAtItsSize) {
    std::string fault;
    SDL_Surface* picture = loadPictureFile(writeJpeg("whole.jpg"), &fault);
    ASSERT_NE(picture, nullptr) << fault;
    EXPECT_EQ(picture->w, 160);
    EXPECT_EQ(picture->h, 120);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(static_cast<const Uint32*>(picture->pixels)[60 * (picture->pitch / 4) + 100], picture->format,
                &r, &g, &b, &a);
    EXPECT_EQ(a, 255);
    EXPECT_NEAR(r, 100, 12);
    EXPECT_NEAR(g, 120, 12);
    SDL_FreeSurface(picture);
}

TEST_F(PictureFileTest, ADamagedJpegIsRefusedWithWhatTheDecoderSaw) {
    const std::string whole = readBytes(writeJpeg("whole.jpg"));
    // A bit that turns a byte of the coded picture into a marker: the decoder stops the scan there
    // and fills the rest, which is the damage a reader sees as a grey or smeared lower part.
    std::string flipped = whole;
    const size_t scan = whole.find("\xFF\xDA");
    ASSERT_NE(scan, std::string::npos);
    for (size_t at = scan + 40; at + 1 < whole.size(); ++at) {
        if (static_cast<unsigned char>(whole[at]) == 0x7F && whole[at + 1] != 0) {
            flipped[at] = static_cast<char>(0xFF);
            break;
        }
    }
    ASSERT_NE(flipped, whole) << "no byte of the scan is a bit away from a marker";
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"cut to half", whole.substr(0, whole.size() / 2), "damaged JPEG: Premature end of JPEG file"},
        {"cut in its header", whole.substr(0, 100), "damaged JPEG: "},
        {"a bit flipped into a marker", flipped, "damaged JPEG: "},
        {"its first bytes only", whole.substr(0, 3), "damaged JPEG: "},
    };
    for (const auto& c : cases) {
        std::string fault;
        SDL_Surface* picture = loadPictureFile(write("damaged.jpg", c.bytes), &fault);
        EXPECT_EQ(picture, nullptr) << c.name;
        SDL_FreeSurface(picture);
        EXPECT_EQ(fault.rfind(c.says, 0), 0u) << c.name << ": " << fault;
    }
}

// A PNG's damage is named as the JPEG's is; the picture library's own words say only that it
// could not read the file.
TEST_F(PictureFileTest, ADamagedPngIsNamed) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    const std::string png = dir / "p.png";
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);
    const std::string whole = readBytes(png);
    const size_t idat = whole.find("IDAT");
    std::string flipped = whole;
    flipped[idat + 6] = static_cast<char>(flipped[idat + 6] ^ 0x04);
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"a bit flipped", flipped, "damaged PNG: IDAT: CRC error"},
        {"cut short", whole.substr(0, idat + 8), "damaged PNG: the file ends inside its IDAT chunk"},
    };
    for (const auto& c : cases) {
        std::string fault;
        EXPECT_EQ(loadPictureFile(write("damaged.png", c.bytes), &fault), nullptr) << c.name;
        EXPECT_EQ(fault, c.says) << c.name;
    }
}

TEST_F(PictureFileTest, OtherFilesGoThroughThePictureLibrary) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 32, SDL_PIXELFORMAT_ARGB8888);
    const std::string png = dir / "p.png";
    ASSERT_EQ(IMG_SavePNG(s, png.c_str()), 0);
    SDL_FreeSurface(s);
    std::string fault;
    SDL_Surface* picture = loadPictureFile(png, &fault);
    ASSERT_NE(picture, nullptr) << fault;
    EXPECT_EQ(picture->w, 4);
    SDL_FreeSurface(picture);
    for (const char* bytes : {"", "not a picture at all"}) {
        fault.clear();
        EXPECT_EQ(loadPictureFile(write("bad.png", bytes), &fault), nullptr) << bytes;
        EXPECT_FALSE(fault.empty()) << bytes;
    }
    EXPECT_EQ(loadPictureFile(dir / "missing.png", &fault), nullptr);
    EXPECT_EQ(fault, "No such file or directory");
}

}  // namespace
}  // namespace sdl
