#include "platform/desktop/contact_sheet.h"

#include "platform/desktop/png_writer.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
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

using Surface = ContactSheet::Surface;

// The grid's rows are packed as one zlib stream, a row at a time, at its quickest setting.
constexpr int kRowsPackLevel = Z_BEST_SPEED;
constexpr size_t kPackedStep = size_t{64} << 10;

// A cell's picture packs to a few kilobytes at deflate's quickest setting: the placeholder art is
// flat.
constexpr int kPackLevel = 1;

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

void blitLabel(SDL_Surface* sheet, SDL_Surface* words, const SDL_Rect& strip) {
    SDL_Rect source{0, 0, std::min(words->w, strip.w), words->h};
    SDL_Rect at{strip.x, strip.y + (strip.h - words->h) / 2, source.w, source.h};
    SDL_BlitSurface(words, &source, sheet, &at);
}

Surface rendered(TTF_Font* font, const std::string& text) {
    return Surface(font && !text.empty() ? TTF_RenderUTF8_Blended(font, text.c_str(), kLabelColour)
                                         : nullptr);
}

}  // namespace

void ContactSheet::CompressorFree::operator()(libdeflate_compressor* c) const {
    libdeflate_free_compressor(c);
}

void ContactSheet::DecompressorFree::operator()(libdeflate_decompressor* d) const {
    libdeflate_free_decompressor(d);
}

void ContactSheet::StreamEnd::operator()(z_stream_s* stream) const {
    deflateEnd(stream);
    delete stream;
}

void ContactSheet::FontClose::operator()(TTF_Font* f) const {
    TTF_CloseFont(f);
}

ContactSheet::ContactSheet() : compressor_(libdeflate_alloc_compressor(kPackLevel)) {}

ContactSheet::~ContactSheet() = default;

void ContactSheet::packRowsAsShotsCome(const std::string& fontPath) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stream_ && rowFont_ == fontPath) {
        return;
    }
    font_.reset(TTF_WasInit() ? TTF_OpenFont(fontPath.c_str(), kLabelPoints) : nullptr);
    rowFont_ = fontPath;
    rowDecompressor_.reset(libdeflate_alloc_decompressor());
    if (!restartRows()) {
        stream_.reset();
    }
}

ContactSheet::Surface ContactSheet::renderLabel(const std::string& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stream_ ? rendered(font_.get(), text) : nullptr;
}

bool ContactSheet::restartRows() {
    packedRows_.clear();
    rowsPacked_ = 0;
    rowCellHeight_ = 0;
    rowsStopped_ = false;
    if (stream_) {
        return deflateReset(stream_.get()) == Z_OK;
    }
    auto* stream = new z_stream_s{};
    if (deflateInit(stream, kRowsPackLevel) != Z_OK) {
        delete stream;
        return false;
    }
    stream_.reset(stream);
    return true;
}

ContactSheet::Layout ContactSheet::layoutOf(size_t count) const {
    Layout layout;
    for (const Cell& cell : cells_) {
        if (cell.width > 0) {
            layout.cellHeight = std::max(layout.cellHeight, sizeInCell(cell.frameWidth, cell.frameHeight).h);
        }
    }
    if (layout.cellHeight == 0) {
        layout.cellHeight = kCellWidth * 3 / 4;  // none could be kept: cells of the default frame's shape
    }
    const int shots = static_cast<int>(count);
    layout.columns = std::min(shots, kMostPerRow);
    layout.rows = (shots + layout.columns - 1) / layout.columns;
    layout.width = kGap + layout.columns * (kCellWidth + kGap);
    layout.height = kGap + layout.rows * (layout.cellHeight + kLabelHeight + kGap);
    return layout;
}

bool ContactSheet::packRow(int row, const Layout& layout, TTF_Font* font,
                           libdeflate_decompressor* decompressor, std::vector<uint8_t>& scratch) {
    // The first row carries the gap above the grid.
    const int top = row == 0 ? kGap : 0;
    const int height = top + layout.cellHeight + kLabelHeight + kGap;
    scratch.resize(static_cast<size_t>(layout.width) * 4 * static_cast<size_t>(height));
    Surface band(SDL_CreateRGBSurfaceWithFormatFrom(scratch.data(), layout.width, height, 32,
                                                    layout.width * 4, SDL_PIXELFORMAT_RGB888));
    if (!band) {
        return false;
    }
    fill(band.get(), {0, 0, layout.width, height}, kSheetGrey);
    Surface picture;
    const size_t first = static_cast<size_t>(row) * static_cast<size_t>(layout.columns);
    for (size_t i = first; i < std::min(cells_.size(), first + static_cast<size_t>(layout.columns)); ++i) {
        Cell& shot = cells_[i];
        const int x = kGap + static_cast<int>(i - first) * (kCellWidth + kGap);
        fill(band.get(), {x, top, kCellWidth, layout.cellHeight}, kMissingGrey);
        const bool shown = unpack(shot, decompressor, picture);
        if (shown) {
            // Each keeps its own shape inside the cell, centred.
            SDL_Rect into{x + (kCellWidth - shot.width) / 2, top + (layout.cellHeight - shot.height) / 2,
                          shot.width, shot.height};
            SDL_BlitSurface(picture.get(), nullptr, band.get(), &into);
        }
        Surface words = shown && shot.shown
                            ? std::move(shot.shown)
                            : rendered(font, shown ? shot.label : shot.label + " (cannot be read)");
        shot.shown.reset();
        if (words) {
            blitLabel(band.get(), words.get(),
                      {x + 4, top + layout.cellHeight, kCellWidth - 8, kLabelHeight});
        }
    }
    // Packed as PNG rows in the band's own memory.
    band.reset();
    packPngRows(scratch.data(), layout.width, height, layout.width * 4, scratch.data());
    z_stream_s& stream = *stream_;
    stream.next_in = scratch.data();
    stream.avail_in =
        static_cast<uInt>((static_cast<size_t>(layout.width) * 3 + 1) * static_cast<size_t>(height));
    while (stream.avail_in > 0) {
        const size_t at = packedRows_.size();
        // Grown a step at a time, not doubled: the whole sheet packs to under a megabyte.
        packedRows_.reserve(at + kPackedStep);
        packedRows_.resize(at + kPackedStep);
        stream.next_out = packedRows_.data() + at;
        stream.avail_out = static_cast<uInt>(packedRows_.size() - at);
        const int status = deflate(&stream, Z_NO_FLUSH);
        packedRows_.resize(packedRows_.size() - stream.avail_out);
        if (status != Z_OK) {
            return false;
        }
    }
    ++rowsPacked_;
    return true;
}

bool ContactSheet::empty() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return cells_.empty();
}

void ContactSheet::add(const SDL_Surface* frame, std::string label, Surface shown) {
    std::lock_guard<std::mutex> lock(mutex_);
    Cell cell{std::move(label), frame ? frame->w : 0, frame ? frame->h : 0, 0, 0, {}, std::move(shown)};
    if (frame && frame->w > 0 && frame->h > 0 && compressor_) {
        SDL_Rect size = sizeInCell(frame->w, frame->h);
        size.w = std::max(1, size.w);
        size.h = std::max(1, size.h);
        if (!shrunk_ || shrunk_->w != size.w || shrunk_->h != size.h) {
            shrunk_.reset(SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888));
        }
        // The stretch only reads the frame; SDL's signature asks for a writable one.
        if (shrunk_ &&
            SDL_SoftStretchLinear(const_cast<SDL_Surface*>(frame), nullptr, shrunk_.get(), &size) == 0) {
            const auto* rows = static_cast<const uint8_t*>(shrunk_->pixels);
            const size_t bytes = static_cast<size_t>(shrunk_->pitch) * static_cast<size_t>(size.h);
            cell.packed.resize(libdeflate_deflate_compress_bound(compressor_.get(), bytes));
            cell.packed.resize(libdeflate_deflate_compress(compressor_.get(), rows, bytes, cell.packed.data(),
                                                           cell.packed.size()));
            cell.packed.shrink_to_fit();
            if (!cell.packed.empty()) {
                cell.width = size.w;
                cell.height = size.h;
            }
        }
    }
    // A shot that cannot be shown, or whose label was not rendered beforehand, is laid out with
    // the rest at the end.
    rowsStopped_ = rowsStopped_ || cell.width == 0 || (!cell.shown && !cell.label.empty() && font_);
    cells_.push_back(std::move(cell));
}

void ContactSheet::packFullRows(std::vector<uint8_t>& scratch) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!stream_ || rowsStopped_ || cells_.size() < static_cast<size_t>(kMostPerRow)) {
        return;
    }
    const Layout layout = layoutOf(cells_.size());
    if (rowsPacked_ == 0) {
        rowCellHeight_ = layout.cellHeight;
    }
    // A taller shot has made every cell taller than the rows already packed: laid out again at
    // the end. The font is only used on the thread that opened it: here every label has been
    // rendered beforehand.
    rowsStopped_ = layout.cellHeight != rowCellHeight_;
    const int full = static_cast<int>(cells_.size()) / kMostPerRow;
    while (!rowsStopped_ && rowsPacked_ < full) {
        rowsStopped_ = !packRow(rowsPacked_, layout, nullptr, rowDecompressor_.get(), scratch);
    }
}

bool ContactSheet::unpack(const Cell& shot, libdeflate_decompressor* decompressor, Surface& picture) {
    if (shot.width <= 0 || !decompressor) {
        return false;
    }
    if (!picture || picture->w != shot.width || picture->h != shot.height) {
        picture.reset(SDL_CreateRGBSurfaceWithFormat(0, shot.width, shot.height, 32, SDL_PIXELFORMAT_RGB888));
    }
    if (!picture) {
        return false;
    }
    const size_t bytes = static_cast<size_t>(picture->pitch) * static_cast<size_t>(picture->h);
    return libdeflate_deflate_decompress(decompressor, shot.packed.data(), shot.packed.size(),
                                         picture->pixels, bytes, nullptr) == LIBDEFLATE_SUCCESS;
}

bool ContactSheet::write(const std::string& fontPath, const std::string& outPath, std::string* fault) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (cells_.empty()) {
        *fault = "no screenshots to lay out";
        return false;
    }
    const Layout layout = layoutOf(cells_.size());
    // The rows packed as the shots came stand if the grid still has their shape and font.
    const bool packedStand = stream_ && !rowsStopped_ && rowFont_ == fontPath &&
                             layout.columns == kMostPerRow && rowCellHeight_ == layout.cellHeight;
    if (!packedStand) {
        font_.reset(TTF_WasInit() ? TTF_OpenFont(fontPath.c_str(), kLabelPoints) : nullptr);
        rowFont_ = fontPath;
        if (!restartRows()) {
            *fault = "cannot start packing the sheet";
            stream_.reset();
            return false;
        }
    }
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> decompressor(libdeflate_alloc_decompressor());
    std::vector<uint8_t> scratch;
    for (int row = rowsPacked_; row < layout.rows; ++row) {
        if (!packRow(row, layout, font_.get(), decompressor.get(), scratch)) {
            *fault = "cannot lay out the sheet";
            return false;
        }
    }
    // The stream's end.
    z_stream_s& stream = *stream_;
    stream.avail_in = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        const size_t at = packedRows_.size();
        packedRows_.reserve(at + kPackedStep);
        packedRows_.resize(at + kPackedStep);
        stream.next_out = packedRows_.data() + at;
        stream.avail_out = static_cast<uInt>(packedRows_.size() - at);
        status = deflate(&stream, Z_FINISH);
        packedRows_.resize(packedRows_.size() - stream.avail_out);
    }
    const bool packed = status == Z_STREAM_END;
    std::vector<uint8_t> file =
        packed ? pngFileOf(packedRows_.data(), packedRows_.size(), layout.width, layout.height)
               : std::vector<uint8_t>{};
    // A second write lays the grid out again.
    rowsStopped_ = true;
    if (!packed) {
        *fault = "cannot pack the sheet";
        return false;
    }
    return writePngFile(file, outPath, fault);
}

}  // namespace desktop
