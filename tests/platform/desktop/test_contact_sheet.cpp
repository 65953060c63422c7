// The tour's contact sheet: every screenshot in one labelled grid, four to a row.
#include "platform/desktop/contact_sheet.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

    // A frame of one colour (64 x 48 unless told), kept on sheet with label.
    static void shoot(ContactSheet& sheet, const std::string& label, Colour c, int width = 64,
                      int height = 48) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, c.r, c.g, c.b));
        sheet.add(s, label);
        // The sheet keeps its own shrunk copy: the frame is drawn over by the next shot.
        SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 0, 0, 0));
        SDL_FreeSurface(s);
    }

    // The sheet written to the scratch folder and read back, or null (and the test failed).
    SDL_Surface* written(ContactSheet& shots) {
        std::string fault;
        EXPECT_TRUE(shots.write(kFont, dir / "sheet.png", &fault)) << fault;
        SDL_Surface* loaded = IMG_Load((dir / "sheet.png").c_str());
        EXPECT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* sheet = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0) : nullptr;
        SDL_FreeSurface(loaded);
        return sheet;
    }

    static Colour at(const SDL_Surface* s, int x, int y) {
        Colour c{};
        SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x], s->format, &c.r, &c.g,
                   &c.b);
        return c;
    }

    TempDir dir;
};

TEST_F(ContactSheetTest, EveryShotKeepsItsCellInOrderWithItsLabelUnderIt) {
    const Colour red{200, 30, 30}, green{30, 200, 30}, blue{30, 30, 200}, white{250, 250, 250};
    ContactSheet shots;
    shoot(shots, "01-logo", red);
    shoot(shots, "02-loading", green);
    shoot(shots, "03-menu", blue);
    shots.add(nullptr, "04-lost");
    shoot(shots, "05-board", white);
    SDL_Surface* sheet = written(shots);
    ASSERT_NE(sheet, nullptr);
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

// Frames of other shapes in one run: every cell is as tall as the tallest asks, and each picture
// keeps its shape, centred in its cell.
TEST_F(ContactSheetTest, CellsFollowTheTallestShapeAndEachPictureKeepsItsOwn) {
    const Colour red{200, 30, 30}, green{30, 200, 30}, dark{16, 16, 16};
    ContactSheet shots;
    shoot(shots, "wide", red, 195, 90);       // 19.5:9, 400 x 184 in its cell
    shoot(shots, "upright", green, 90, 195);  // held upright: 399 x 866, the whole cell
    SDL_Surface* sheet = written(shots);
    ASSERT_NE(sheet, nullptr);
    const int cellHeight = 400 * 195 / 90;
    EXPECT_EQ(sheet->w, 12 + 2 * (400 + 12));
    EXPECT_EQ(sheet->h, 12 + cellHeight + 30 + 12);
    const int middle = 12 + cellHeight / 2;
    EXPECT_EQ(at(sheet, 12 + 200, middle), red);
    EXPECT_EQ(at(sheet, 12 + 200, 12 + 10), dark);  // above the wide picture
    EXPECT_EQ(at(sheet, 424 + 200, middle), green);
    EXPECT_EQ(at(sheet, 424 + 200, 12 + 2), green);
    SDL_FreeSurface(sheet);
}

// A frame far taller than wide would make its cell, and the sheet, gigabytes tall: the cell stops
// at 1000 and the picture is scaled down into it, still whole and centred.
TEST_F(ContactSheetTest, ASliverOfAFrameIsScaledIntoABoundedCell) {
    const Colour red{200, 30, 30};
    ContactSheet shots;
    shoot(shots, "01-tall", red, 40, 8192);
    SDL_Surface* sheet = written(shots);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->h, 12 + 1000 + 30 + 12);
    // 40 x 8192 in a 1000-high cell is 4 pixels wide, at the centre; grey beside it.
    EXPECT_EQ(at(sheet, 12 + 200, 12 + 500), red);
    EXPECT_EQ(at(sheet, 12 + 190, 12 + 500), (Colour{16, 16, 16}));
    SDL_FreeSurface(sheet);
}

TEST_F(ContactSheetTest, WithoutItsFontTheGridIsStillWritten) {
    ContactSheet shots;
    shoot(shots, "01-logo", {1, 2, 3});
    std::string fault;
    EXPECT_TRUE(shots.write(dir / "no-such-font.ttf", dir / "sheet.png", &fault)) << fault;
    SDL_Surface* sheet = IMG_Load((dir / "sheet.png").c_str());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->w, 12 + 400 + 12);
    SDL_FreeSurface(sheet);
}

TEST_F(ContactSheetTest, NothingToLayOutOrNowhereToWriteIsAFault) {
    std::string fault;
    EXPECT_FALSE(ContactSheet().write(kFont, dir / "sheet.png", &fault));
    EXPECT_EQ(fault, "no screenshots to lay out");
    fault.clear();
    ContactSheet shots;
    shoot(shots, "01-logo", {1, 2, 3});
    EXPECT_FALSE(shots.write(kFont, dir / "missing/folder/sheet.png", &fault));
    EXPECT_FALSE(fault.empty());
}

// A frame of width x height XRGB pixels of a pattern that survives shrinking, different for each
// seed, or null for a missing picture when width is 0.
SDL_Surface* patterned(int width, int height, int seed) {
    if (width == 0) {
        return nullptr;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < width; ++x) {
            const auto v = static_cast<Uint32>((x * 7 + y * 13 + seed * 41) * 2654435761u);
            row[x] = (v >> 8) & 0xffffff;
        }
    }
    return s;
}

// Runs of shots of one shape, another shape in among them or a picture missing: each way the
// sheet lays every picture, exactly as it shrinks, centred in cells as tall as the tallest, and
// writes every label.
TEST_F(ContactSheetTest, EveryRunOfShotsLaysOutTheSameWhateverItsShapes) {
    struct Shape {
        int w, h;  // 0 wide: no picture
    };
    const Shape four3{64, 48}, wide{195, 90}, upright{90, 195}, missing{0, 0};
    const struct {
        const char* name;
        std::vector<Shape> shots;
    } runs[] = {
        {"one shape, the last row not full", {four3, four3, four3, four3, four3, four3, four3, four3, four3}},
        {"one shape, every row full", {four3, four3, four3, four3, four3, four3, four3, four3}},
        {"a taller shape after a full row", {four3, four3, four3, four3, four3, upright, four3}},
        {"a taller shape in the first row", {four3, four3, upright, four3, four3}},
        {"a shorter shape later", {four3, four3, four3, four3, wide, four3}},
        {"a picture missing among them", {four3, four3, missing, four3, four3, four3}},
        {"the first picture missing", {missing, four3, four3, four3, four3, four3}},
        {"fewer than a row", {four3, wide, four3}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        ContactSheet shots;
        std::vector<SDL_Surface*> shrunk;
        int cellHeight = 0;
        for (size_t i = 0; i < run.shots.size(); ++i) {
            SDL_Surface* frame = patterned(run.shots[i].w, run.shots[i].h, static_cast<int>(i));
            shots.add(frame, "shot " + std::to_string(i));
            SDL_Surface* small = nullptr;
            if (frame) {
                const int h = 400 * frame->h / frame->w;
                const int w = std::min(400, h * frame->w / frame->h);
                small = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
                ASSERT_EQ(SDL_SoftStretchLinear(frame, nullptr, small, nullptr), 0);
                cellHeight = std::max(cellHeight, h);
                SDL_FreeSurface(frame);
            }
            shrunk.push_back(small);
        }
        SDL_Surface* sheet = written(shots);
        ASSERT_NE(sheet, nullptr);
        const int count = static_cast<int>(run.shots.size());
        const int columns = std::min(count, 4);
        EXPECT_EQ(sheet->w, 12 + columns * 412);
        EXPECT_EQ(sheet->h, 12 + (count + 3) / 4 * (cellHeight + 42));
        for (int i = 0; i < count; ++i) {
            const int x = 12 + (i % 4) * 412;
            const int y = 12 + (i / 4) * (cellHeight + 42);
            const SDL_Surface* small = shrunk[static_cast<size_t>(i)];
            if (!small) {
                EXPECT_EQ(at(sheet, x + 200, y + cellHeight / 2), (Colour{16, 16, 16})) << "cell " << i;
            } else {
                const int left = x + (400 - small->w) / 2;
                const int top = y + (cellHeight - small->h) / 2;
                int differ = 0;
                for (int py = 0; py < small->h; ++py) {
                    for (int px = 0; px < small->w; ++px) {
                        differ += at(sheet, left + px, top + py) == at(small, px, py) ? 0 : 1;
                    }
                }
                EXPECT_EQ(differ, 0) << "cell " << i;
                if (small->h < cellHeight) {
                    EXPECT_EQ(at(sheet, x + 200, y + 1), (Colour{16, 16, 16})) << "above cell " << i;
                }
            }
            int label = 0;
            for (int lx = x; lx < x + 200; ++lx) {
                for (int ly = y + cellHeight; ly < y + cellHeight + 30; ++ly) {
                    label += at(sheet, lx, ly) == Colour{36, 36, 36} ? 0 : 1;
                }
            }
            EXPECT_GT(label, 50) << "label " << i;
        }
        SDL_FreeSurface(sheet);
        for (SDL_Surface* small : shrunk) {
            SDL_FreeSurface(small);
        }
    }
}

}  // namespace
}  // namespace desktop
