#include "platform/desktop/contact_sheet.h"

#include "platform/desktop/png_writer.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

#include "platform/desktop/screenshot.h"

namespace desktop {
namespace {

constexpr int kMostPerRow = 4;
constexpr int kCellWidth = 400;  // wide enough to read a screen's buttons and texts
// Tall enough for the tallest phone held upright (2532x1170 is 866); a frame taller still is
// scaled down into the cell, so that a sliver of a frame cannot ask for a sheet of gigabytes.
constexpr int kMostCellHeight = 1000;
constexpr int kGap = 12;
constexpr int kLabelHeight = 30;
constexpr int kLabelPoints = 18;
constexpr SDL_Color kLabelColour{235, 235, 240, 255};
constexpr Uint8 kSheetGrey = 36;
constexpr Uint8 kMissingGrey = 16;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct FontClose {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

// A PNG's width and height from its header (the signature, then the IHDR chunk); none when the
// file is not a PNG that can be read.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char header[24] = {};
    std::ifstream in(path, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) ||
        !std::equal(std::begin(kSignature), std::end(kSignature), header) ||
        std::memcmp(header + 12, "IHDR", 4) != 0) {
        return std::nullopt;
    }
    const auto number = [&](int at) {
        return static_cast<int>((uint32_t{header[at]} << 24 | uint32_t{header[at + 1]} << 16 |
                                 uint32_t{header[at + 2]} << 8 | uint32_t{header[at + 3]}) &
                                0x7FFFFFFFu);
    };
    return std::make_pair(number(16), number(20));
}

Surface loadAsSheetFormat(const std::string& path) {
    Surface loaded(IMG_Load(path.c_str()));
    if (!loaded) {
        return nullptr;
    }
    return Surface(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB888, 0));
}

void fill(SDL_Surface* sheet, const SDL_Rect& box, Uint8 grey) {
    SDL_FillRect(sheet, &box, SDL_MapRGB(sheet->format, grey, grey, grey));
}

void writeLabel(SDL_Surface* sheet, TTF_Font* font, const std::string& text, const SDL_Rect& strip) {
    if (!font || text.empty()) {
        return;
    }
    Surface words(TTF_RenderUTF8_Blended(font, text.c_str(), kLabelColour));
    if (!words) {
        return;
    }
    SDL_Rect source{0, 0, std::min(words->w, strip.w), words->h};
    SDL_Rect at{strip.x, strip.y + (strip.h - words->h) / 2, source.w, source.h};
    SDL_BlitSurface(words.get(), &source, sheet, &at);
}

}  // namespace

bool writeContactSheet(const std::vector<SheetShot>& shots, const std::string& fontPath,
                       const std::string& outPath, std::string* fault) {
    if (shots.empty()) {
        *fault = "no screenshots to lay out";
        return false;
    }
    // Only the sizes first: a tour's screenshots are decoded one at a time, so the sheet costs the
    // memory of one screenshot and itself, however long the tour.
    int cellHeight = 0;
    for (const SheetShot& shot : shots) {
        if (const auto size = pngSize(shot.path); size && size->first > 0) {
            const long long tall = static_cast<long long>(kCellWidth) * size->second / size->first;
            cellHeight = std::max(cellHeight, static_cast<int>(std::min<long long>(tall, kMostCellHeight)));
        }
    }
    if (cellHeight == 0) {
        cellHeight = kCellWidth * 3 / 4;  // none could be read: cells of the default frame's shape
    }
    const int count = static_cast<int>(shots.size());
    const int columns = std::min(count, kMostPerRow);
    const int rows = (count + columns - 1) / columns;
    const int width = kGap + columns * (kCellWidth + kGap);
    const int height = kGap + rows * (cellHeight + kLabelHeight + kGap);
    Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
    if (!sheet) {
        *fault = SDL_GetError();
        return false;
    }
    fill(sheet.get(), {0, 0, width, height}, kSheetGrey);
    std::unique_ptr<TTF_Font, FontClose> font(TTF_WasInit() ? TTF_OpenFont(fontPath.c_str(), kLabelPoints)
                                                            : nullptr);
    for (int i = 0; i < count; ++i) {
        const SheetShot& shot = shots[static_cast<size_t>(i)];
        const int x = kGap + (i % columns) * (kCellWidth + kGap);
        const int y = kGap + (i / columns) * (cellHeight + kLabelHeight + kGap);
        const SDL_Rect cell{x, y, kCellWidth, cellHeight};
        fill(sheet.get(), cell, kMissingGrey);
        const Surface picture = loadAsSheetFormat(shot.path);
        if (picture) {
            // Each keeps its own shape inside the cell, centred.
            const int h = static_cast<int>(std::min<long long>(
                cellHeight, static_cast<long long>(kCellWidth) * picture->h / std::max(1, picture->w)));
            const int w = std::min(kCellWidth, h * picture->w / std::max(1, picture->h));
            SDL_Rect into{x + (kCellWidth - w) / 2, y + (cellHeight - h) / 2, w, h};
            SDL_SoftStretchLinear(picture.get(), nullptr, sheet.get(), &into);
        }
        const std::string label = picture ? shot.label : shot.label + " (cannot be read)";
        writeLabel(sheet.get(), font.get(), label, {x + 4, y + cellHeight, kCellWidth - 8, kLabelHeight});
    }
    return writePngUsingUp(sheet.get(), outPath, fault);
}

}  // namespace desktop
