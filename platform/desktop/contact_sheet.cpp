#include "platform/desktop/contact_sheet.h"

#include "platform/desktop/png_writer.h"
#include "platform/desktop/run_deflate.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>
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
// The sheet's width once it has a full row of the grid.
constexpr int kWholeRowWidth = kGap + kMostPerRow * (kCellWidth + kGap);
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

// A shot's picture of width x height XRGB pixels, rows pitch bytes apart, packed as a PNG's rows.
std::vector<uint8_t> packCell(const uint8_t* xrgb, int width, int height, int pitch) {
    std::vector<uint8_t> packed;
    runDeflateRows(xrgb, static_cast<size_t>(width), static_cast<size_t>(pitch), 0,
                   static_cast<size_t>(height), true, &packed);
    packed.shrink_to_fit();
    return packed;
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
            cell.width = size.w;
            cell.height = size.h;
        }
    }
    layOutEarly(cell);
    if (!early_ && cell.width > 0) {
        // Packed as a PNG's rows are: the screens' own deflate is several times quicker than a
        // general one on these pictures.
        cell.packed =
            packCell(static_cast<const uint8_t*>(shrunk_->pixels), cell.width, cell.height, shrunk_->pitch);
    }
    cells_.push_back(std::move(cell));
}

void ContactSheet::dropEarly() {
    early_ = false;
    // The shots laid out so far are kept packed on their own again, out of the rows of the grid
    // they were laid into.
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    const auto width = static_cast<size_t>(kWholeRowWidth);
    const size_t rowBytes = width * 3 + 1;
    std::vector<uint8_t> rows;
    std::vector<uint32_t> pixels;
    for (size_t i = 0; i < cells_.size(); ++i) {
        Cell& shot = cells_[i];
        const size_t band = i / kMostPerRow;
        const int x =
            kGap + static_cast<int>(i % kMostPerRow) * (kCellWidth + kGap) + (kCellWidth - shot.width) / 2;
        const int y = 1 + (earlyHeight_ - shot.height) / 2;
        if (band < bands_.size() && i % kMostPerRow == 0) {
            // The band's part after the grey row above it (band_'s first), closed by an empty
            // last block, unpacked whole.
            std::vector<uint8_t> stream;
            runDeflateRows(static_cast<const uint8_t*>(band_->pixels), width,
                           static_cast<size_t>(band_->pitch), 0, 1, false, &stream);
            stream.insert(stream.end(), bands_[band].packed.begin(), bands_[band].packed.end());
            stream.insert(stream.end(), {0x03, 0x00});
            rows.resize(rowBytes * static_cast<size_t>(band_->h));
            if (!decompressor ||
                libdeflate_deflate_decompress(decompressor.get(), stream.data(), stream.size(), rows.data(),
                                              rows.size(), nullptr) != LIBDEFLATE_SUCCESS) {
                rows.clear();
            }
        }
        if (shot.width <= 0) {
            continue;
        }
        if (band < bands_.size()) {
            if (rows.empty()) {
                shot.width = 0;  // shown as a picture that cannot be read
                continue;
            }
            pixels.resize(static_cast<size_t>(shot.width) * static_cast<size_t>(shot.height));
            for (int row = 0; row < shot.height; ++row) {
                unpackRow(
                    rows.data() + static_cast<size_t>(y + row) * rowBytes + 1 + static_cast<size_t>(x) * 3,
                    static_cast<size_t>(shot.width), pixels.data() + static_cast<size_t>(row * shot.width));
            }
            shot.packed = packCell(reinterpret_cast<const uint8_t*>(pixels.data()), shot.width, shot.height,
                                   shot.width * 4);
        } else {
            shot.packed = packCell(static_cast<const uint8_t*>(band_->pixels) + y * band_->pitch + x * 4,
                                   shot.width, shot.height, band_->pitch);
        }
    }
    band_.reset();
    bands_ = {};
}

void ContactSheet::layOutEarly(const Cell& shot) {
    if (!early_) {
        return;
    }
    const size_t index = cells_.size();
    const int height = shot.width > 0 ? sizeInCell(shot.frameWidth, shot.frameHeight).h : 0;
    if (index == 0 && height > 0) {
        earlyHeight_ = height;
        band_.reset(
            SDL_CreateRGBSurfaceWithFormat(0, kWholeRowWidth, 1 + height, 32, SDL_PIXELFORMAT_RGB888));
    }
    if (!band_ || height > earlyHeight_ || shot.height > earlyHeight_) {
        // Another shape of frame than the first, or no picture to begin with: laid out whole at
        // the end.
        if (band_) {
            dropEarly();
        }
        early_ = false;
        return;
    }
    const int slot = static_cast<int>(index % kMostPerRow);
    if (slot == 0) {
        fill(band_.get(), {0, 0, band_->w, band_->h}, kSheetGrey);
    }
    const SDL_Rect cell{kGap + slot * (kCellWidth + kGap), 1, kCellWidth, earlyHeight_};
    fill(band_.get(), cell, kMissingGrey);
    if (shot.width > 0) {
        const int x = cell.x + (kCellWidth - shot.width) / 2;
        const int y = cell.y + (earlyHeight_ - shot.height) / 2;
        for (int row = 0; row < shot.height; ++row) {
            std::memcpy(static_cast<uint8_t*>(band_->pixels) + (y + row) * band_->pitch + x * 4,
                        static_cast<const uint8_t*>(shrunk_->pixels) + row * shrunk_->pitch,
                        static_cast<size_t>(shot.width) * 4);
        }
    }
    if (slot == kMostPerRow - 1) {
        Band band;
        // Room for half the rows unpacked: only the pages written are taken, and the part is not
        // moved as it grows.
        band.packed.reserve((static_cast<size_t>(band_->w) * 3 + 1) * static_cast<size_t>(earlyHeight_) / 2);
        runDeflateRows(static_cast<const uint8_t*>(band_->pixels), static_cast<size_t>(band_->w),
                       static_cast<size_t>(band_->pitch), 1, static_cast<size_t>(band_->h), false,
                       &band.packed, &band.adler);
        band.packed.shrink_to_fit();
        const auto* last = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(band_->pixels) +
                                                             earlyHeight_ * band_->pitch);
        band.lastRow.assign(last, last + band_->w);
        bands_.push_back(std::move(band));
    }
}

bool ContactSheet::earlyFits(int cellHeight) const {
    const size_t count = cells_.size();
    return early_ && band_ && count >= kMostPerRow && cellHeight == earlyHeight_ &&
           bands_.size() == count / kMostPerRow;
}

bool ContactSheet::writeEarly(int cellHeight, TTF_Font* font, const std::string& outPath,
                              std::string* fault) const {
    const int count = static_cast<int>(cells_.size());
    const int rows = (count + kMostPerRow - 1) / kMostPerRow;
    const int width = kWholeRowWidth;
    const int height = kGap + rows * (cellHeight + kLabelHeight + kGap);
    const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
    // The labels' rows and the gap under them, after the row above them (row 0).
    Surface strip(
        SDL_CreateRGBSurfaceWithFormat(0, width, 1 + kLabelHeight + kGap, 32, SDL_PIXELFORMAT_RGB888));
    if (!strip) {
        *fault = SDL_GetError();
        return false;
    }
    const auto stripPixels = static_cast<uint8_t*>(strip->pixels);
    // The labels drawn below row 0 only: it stands for the pictures' row above.
    Surface labels(SDL_CreateRGBSurfaceWithFormatFrom(stripPixels + strip->pitch, width, kLabelHeight + kGap,
                                                      32, strip->pitch, SDL_PIXELFORMAT_RGB888));
    if (!labels) {
        *fault = SDL_GetError();
        return false;
    }
    // The parts packed before are written as they are, not copied into one stream.
    std::vector<std::span<const uint8_t>> stream;
    std::vector<std::vector<uint8_t>> packedNow;
    packedNow.reserve(static_cast<size_t>(2 * rows + 2));
    uint32_t adler = 1;  // zlib's checksum of nothing
    const auto pack = [&](const SDL_Surface* rowsOf, int from, int to, bool last) {
        uint32_t part = 0;
        runDeflateRows(static_cast<const uint8_t*>(rowsOf->pixels), static_cast<size_t>(width),
                       static_cast<size_t>(rowsOf->pitch), static_cast<size_t>(from), static_cast<size_t>(to),
                       last, &packedNow.emplace_back(), &part);
        stream.emplace_back(packedNow.back());
        adler = joinedAdler32(adler, part, rowBytes * static_cast<size_t>(to - from));
    };
    fill(strip.get(), {0, 0, strip->w, strip->h}, kSheetGrey);
    pack(strip.get(), 0, kGap, false);
    for (int row = 0; row < rows; ++row) {
        const uint32_t* above = nullptr;
        if (static_cast<size_t>(row) < bands_.size()) {
            const Band& band = bands_[static_cast<size_t>(row)];
            stream.emplace_back(band.packed);
            adler = joinedAdler32(adler, band.adler, rowBytes * static_cast<size_t>(cellHeight));
            above = band.lastRow.data();
        } else {
            // The last row of the grid, not full: still in band_.
            pack(band_.get(), 1, band_->h, false);
            above = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(band_->pixels) +
                                                      cellHeight * band_->pitch);
        }
        fill(strip.get(), {0, 0, strip->w, strip->h}, kSheetGrey);
        std::memcpy(stripPixels, above, static_cast<size_t>(width) * 4);
        for (int i = row * kMostPerRow; i < std::min(count, (row + 1) * kMostPerRow); ++i) {
            const Cell& shot = cells_[static_cast<size_t>(i)];
            writeLabel(labels.get(), font, shot.width > 0 ? shot.label : shot.label + " (cannot be read)",
                       {kGap + (i % kMostPerRow) * (kCellWidth + kGap) + 4, 0, kCellWidth - 8, kLabelHeight});
        }
        pack(strip.get(), 1, strip->h, row == rows - 1);
    }
    return writePngOfParts(stream, adler, width, height, outPath, fault);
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

bool ContactSheet::write(const std::string& fontPath, const std::string& outPath, std::string* fault) {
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
    std::unique_ptr<TTF_Font, FontClose> font(TTF_WasInit() ? TTF_OpenFont(fontPath.c_str(), kLabelPoints)
                                                            : nullptr);
    if (earlyFits(cellHeight)) {
        return writeEarly(cellHeight, font.get(), outPath, fault);
    }
    if (early_) {
        dropEarly();  // fewer shots than a row of the grid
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
