// The tour's contact sheet: every screenshot in one labelled grid, four to a row.
#include "platform/desktop/contact_sheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "run_program.h"

namespace desktop {
namespace {

using desktop_test::TempDir;

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Colour {
    Uint8 r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};

class ContactSheetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
        ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    }
    void TearDown() override {
        TTF_Quit();
        SDL_Quit();
    }

    // A screenshot of one colour, 64 x 48 unless told.
    std::string shot(const std::string& name, Colour c, int width = 64, int height = 48) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
        const std::string path = dir / name;
        IMG_SavePNG(s, path.c_str());
        SDL_FreeSurface(s);
        return path;
    }

    static Colour at(SDL_Surface* s, int x, int y) {
        Colour c{};
        SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &c.r, &c.g,
                   &c.b);
        return c;
    }

    TempDir dir;
};

TEST_F(ContactSheetTest, EveryShotKeepsItsCellInOrderWithItsLabelUnderIt) {
    const Colour red{200, 30, 30}, green{30, 200, 30}, blue{30, 30, 200}, white{250, 250, 250};
    const std::vector<SheetShot> shots = {{shot("a.png", red), "01-logo"},
                                          {shot("b.png", green), "02-loading"},
                                          {shot("c.png", blue), "03-menu"},
                                          {dir / "gone.png", "04-lost"},
                                          {shot("e.png", white), "05-board"}};
    std::string fault;
    ASSERT_TRUE(writeContactSheet(shots, kFont, dir / "sheet.png", &fault)) << fault;

    SDL_Surface* loaded = IMG_Load((dir / "sheet.png").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* sheet = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    // Four to a row, each 400 wide and as tall as its shape asks (300 for 4:3), a strip of 30 for
    // its label and gaps of 12 around.
    EXPECT_EQ(sheet->w, 12 + 4 * (400 + 12));
    EXPECT_EQ(sheet->h, 12 + 2 * (300 + 30 + 12));
    const struct {
        int index;
        Colour inside;
    } cells[] = {{0, red}, {1, green}, {2, blue}, {3, {16, 16, 16}}, {4, white}};
    for (const auto& cell : cells) {
        const int x = 12 + (cell.index % 4) * 412;
        const int y = 12 + (cell.index / 4) * 342;
        EXPECT_EQ(at(sheet, x + 200, y + 150), cell.inside) << "cell " << cell.index;
        // The label strip holds written pixels, not only the sheet's grey.
        int written = 0;
        for (int lx = x; lx < x + 200; ++lx) {
            for (int ly = y + 300; ly < y + 330; ++ly) {
                written += at(sheet, lx, ly) == Colour{36, 36, 36} ? 0 : 1;
            }
        }
        EXPECT_GT(written, 50) << "cell " << cell.index;
    }
    SDL_FreeSurface(sheet);
}

// A frame far taller than wide would make its cell, and the sheet, gigabytes tall: the cell stops
// at 1000 and the picture is scaled down into it, still whole and centred.
TEST_F(ContactSheetTest, ASliverOfAFrameIsScaledIntoABoundedCell) {
    const Colour red{200, 30, 30};
    std::string fault;
    ASSERT_TRUE(
        writeContactSheet({{shot("tall.png", red, 40, 8192), "01-tall"}}, kFont, dir / "sheet.png", &fault))
        << fault;
    SDL_Surface* loaded = IMG_Load((dir / "sheet.png").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* sheet = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(sheet->h, 12 + 1000 + 30 + 12);
    // 40 x 8192 in a 1000-high cell is 4 pixels wide, at the centre; grey beside it.
    EXPECT_EQ(at(sheet, 12 + 200, 12 + 500), red);
    EXPECT_EQ(at(sheet, 12 + 190, 12 + 500), (Colour{16, 16, 16}));
    SDL_FreeSurface(sheet);
}

TEST_F(ContactSheetTest, WithoutItsFontTheGridIsStillWritten) {
    std::string fault;
    EXPECT_TRUE(writeContactSheet({{shot("a.png", {1, 2, 3}), "01-logo"}}, dir / "no-such-font.ttf",
                                  dir / "sheet.png", &fault))
        << fault;
    SDL_Surface* sheet = IMG_Load((dir / "sheet.png").c_str());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->w, 12 + 400 + 12);
    SDL_FreeSurface(sheet);
}

TEST_F(ContactSheetTest, NothingToLayOutOrNowhereToWriteIsAFault) {
    std::string fault;
    EXPECT_FALSE(writeContactSheet({}, kFont, dir / "sheet.png", &fault));
    EXPECT_EQ(fault, "no screenshots to lay out");
    fault.clear();
    EXPECT_FALSE(writeContactSheet({{shot("a.png", {1, 2, 3}), "01-logo"}}, kFont,
                                   dir / "missing/folder/sheet.png", &fault));
    EXPECT_FALSE(fault.empty());
}

}  // namespace
}  // namespace desktop
