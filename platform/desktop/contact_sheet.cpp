#include "platform/desktop/contact_sheet.h"

#include "platform/desktop/png_writer.h"
#include "platform/desktop/run_deflate.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>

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

using Surface = std::unique_ptr<SDL_Surface, ContactSheet::SurfaceFree>;

struct FontClose {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// The size a frame of width x height is shown at in its cell: the cell's width and the frame's
// shape, scaled down further into a cell of the most height.
SDL_Rect sizeInCell(int width, int height) {
    const long long tall = static_cast<long long>(kCellWidth) * height / std::max(1, width);
    const int h = static_cast<int>(std::min<long long>(tall, kMostCellHeight));
    const int w = static_cast<int>(
        std::min<long long>(kCellWidth, static_cast<long long>(h) * width / std::max(1, height)));
    return {0, 0, w, h};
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

ContactSheet::ContactSheet() = default;

ContactSheet::~ContactSheet() = default;

bool ContactSheet::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cells_.empty();
}

void ContactSheet::add(const SDL_Surface* frame, std::string label) {
    std::lock_guard<std::mutex> lock(mutex_);
    Cell cell{std::move(label), frame ? frame->w : 0, frame ? frame->h : 0, 0, 0, {}};
    if (frame && frame->w > 0 && frame->h > 0) {
        SDL_Rect size = sizeInCell(frame->w, frame->h);
        size.w = std::max(1, size.w);
        size.h = std::max(1, size.h);
        if (!shrunk_ || shrunk_->w != size.w || shrunk_->h != size.h) {
            shrunk_.reset(SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888));
        }
        // The stretch only reads the frame; SDL's signature asks for a writable one.
        if (shrunk_ &&
            SDL_SoftStretchLinear(const_cast<SDL_Surface*>(frame), nullptr, shrunk_.get(), &size) == 0) {
            // Packed as a PNG's rows are: the screens' own deflate is several times quicker
            // than a general one on these pictures.
            runDeflateRows(static_cast<const uint8_t*>(shrunk_->pixels), static_cast<size_t>(size.w),
                           static_cast<size_t>(shrunk_->pitch), 0, static_cast<size_t>(size.h), true,
                           &cell.packed);
            cell.packed.shrink_to_fit();
            cell.width = size.w;
            cell.height = size.h;
        }
    }
    cells_.push_back(std::move(cell));
}

bool ContactSheet::unpack(const Cell& shot, libdeflate_decompressor* decompressor, std::vector<uint8_t>& rows,
                          SDL_Surface* sheet, int x, int y) {
    if (shot.width <= 0 || !decompressor || x < 0 || y < 0 || x + shot.width > sheet->w ||
        y + shot.height > sheet->h) {
        return false;
    }
    const auto width = static_cast<size_t>(shot.width);
    const size_t rowBytes = width * 3 + 1;  // its filter byte, then R, G, B a pixel
    rows.resize(rowBytes * static_cast<size_t>(shot.height));
    if (libdeflate_deflate_decompress(decompressor, shot.packed.data(), shot.packed.size(), rows.data(),
                                      rows.size(), nullptr) != LIBDEFLATE_SUCCESS) {
        return false;
    }
    for (int row = 0; row < shot.height; ++row) {
        unpackRow(
            rows.data() + static_cast<size_t>(row) * rowBytes + 1, width,
            reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(sheet->pixels) + (y + row) * sheet->pitch) + x);
    }
    return true;
}

bool ContactSheet::write(const std::string& fontPath, const std::string& outPath, std::string* fault) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cells_.empty()) {
        *fault = "no screenshots to lay out";
        return false;
    }
    int cellHeight = 0;
    for (const Cell& cell : cells_) {
        if (cell.width > 0) {
            cellHeight = std::max(cellHeight, sizeInCell(cell.frameWidth, cell.frameHeight).h);
        }
    }
    if (cellHeight == 0) {
        cellHeight = kCellWidth * 3 / 4;  // none could be kept: cells of the default frame's shape
    }
    const int count = static_cast<int>(cells_.size());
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
    const auto cellAt = [&](int i) {
        return SDL_Rect{kGap + (i % columns) * (kCellWidth + kGap),
                        kGap + (i / columns) * (cellHeight + kLabelHeight + kGap), kCellWidth, cellHeight};
    };
    // The pictures are unpacked on two threads at once, each straight into cells of its own (they
    // do not overlap); the labels are written on this thread only, which keeps the font.
    std::vector<uint8_t> shown(static_cast<size_t>(count));
    const auto unpackCells = [&](int from, int to) {
        std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(
            libdeflate_alloc_decompressor());
        std::vector<uint8_t> unpacked;
        for (int i = from; i < to; ++i) {
            const Cell& shot = cells_[static_cast<size_t>(i)];
            const SDL_Rect cell = cellAt(i);
            fill(sheet.get(), cell, kMissingGrey);
            // Each keeps its own shape inside the cell, centred.
            shown[static_cast<size_t>(i)] =
                unpack(shot, decompressor.get(), unpacked, sheet.get(),
                       cell.x + (kCellWidth - shot.width) / 2, cell.y + (cellHeight - shot.height) / 2);
        }
    };
    std::thread lowerCells(unpackCells, count / 2, count);
    unpackCells(0, count / 2);
    lowerCells.join();
    for (int i = 0; i < count; ++i) {
        const Cell& shot = cells_[static_cast<size_t>(i)];
        const SDL_Rect cell = cellAt(i);
        const std::string label =
            shown[static_cast<size_t>(i)] ? shot.label : shot.label + " (cannot be read)";
        writeLabel(sheet.get(), font.get(), label,
                   {cell.x + 4, cell.y + cellHeight, kCellWidth - 8, kLabelHeight});
    }
    return writePngInHalves(sheet.get(), outPath, fault);
}

}  // namespace desktop
