#pragma once
// The whole tour on one picture: every screenshot shrunk into a grid, each with its name under it,
// so a person sees every screen of the game at a glance.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct libdeflate_compressor;
struct libdeflate_decompressor;
struct z_stream_s;
typedef struct _TTF_Font TTF_Font;

namespace desktop {

// The tour's screenshots, each shrunk to its cell as it is taken and kept packed in memory, so
// that the sheet is laid out at the end without reading back the frames written as PNG, and the
// run holds a few kilobytes per screenshot rather than a frame's pixels. Shots may be added from
// the thread that writes them; write is called once they all are.
//
// The grid can also be laid out and packed row by row as the shots come (packRowsAsShotsCome,
// packFullRows): the sheet is then never held whole, and its packing is done on the writer's
// thread while the game plays on, but for the last row.
class ContactSheet {
  public:
    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

    ContactSheet();
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    // From now on each full row of the grid is laid out and packed as its last shot is added, its
    // labels in the font at fontPath, so that write() in the same font has only the last row left.
    // Called on the thread that renders the labels (see renderLabel), before the shots it is for.
    void packRowsAsShotsCome(const std::string& fontPath);
    // The label of a shot about to be added, rendered now when rows are packed as shots come (null
    // otherwise), so that the font is only ever used on the thread that opened it.
    Surface renderLabel(const std::string& text) const;

    // Keeps frame (32-bit XRGB) shrunk to a cell's width, keeping its shape, with label under it
    // (shown: the label as renderLabel made it). A null frame, or one that cannot be shrunk, keeps
    // its cell, dark, with its label.
    void add(const SDL_Surface* frame, std::string label, Surface shown = nullptr);
    // Lays out and packs every full row not packed yet, when rows are packed as shots come, in
    // scratch's memory (a frame's worth, free to be written over).
    void packFullRows(std::vector<uint8_t>& scratch);
    bool empty() const;

    // Writes the grid to outPath as PNG, at most four to a row, labelled in the font at fontPath
    // (no labels when it cannot be opened). False and the reason in fault when there is nothing to
    // lay out or the sheet cannot be made or written.
    bool write(const std::string& fontPath, const std::string& outPath, std::string* fault);

  private:
    struct Cell {
        std::string label;
        int frameWidth = 0;
        int frameHeight = 0;
        int width = 0;  // the shrunk picture's, 0 when there is none
        int height = 0;
        std::vector<uint8_t> packed;  // its XRGB rows, deflated
        Surface shown;                // its label rendered, until its row is packed
    };
    // Where the rows of the grid stand.
    struct Layout {
        int cellHeight = 0;
        int columns = 0;
        int rows = 0;
        int width = 0;
        int height = 0;
    };
    Layout layoutOf(size_t count) const;
    // Lays out row of the grid (the gap above it too, for the first) and adds its pixels to the
    // packed sheet; false when it cannot.
    bool packRow(int row, const Layout& layout, TTF_Font* font, libdeflate_decompressor* decompressor,
                 std::vector<uint8_t>& scratch);
    // Starts the packed sheet again, empty; false when it cannot.
    bool restartRows();

    // Unpacks shot's picture into picture (made, or remade when its size differs); false when it
    // has none or it cannot be unpacked.
    static bool unpack(const Cell& shot, libdeflate_decompressor* decompressor, Surface& picture);

    struct CompressorFree {
        void operator()(libdeflate_compressor* c) const;
    };
    struct DecompressorFree {
        void operator()(libdeflate_decompressor* d) const;
    };
    struct StreamEnd {
        void operator()(z_stream_s* stream) const;
    };
    struct FontClose {
        void operator()(TTF_Font* f) const;
    };

    mutable std::mutex mutex_;
    std::vector<Cell> cells_;
    Surface shrunk_;  // the last shot shrunk, before it is packed
    std::unique_ptr<libdeflate_compressor, CompressorFree> compressor_;

    // The rows packed as the shots came: in the font at rowFont_, cells rowCellHeight_ high.
    std::string rowFont_;
    std::unique_ptr<TTF_Font, FontClose> font_;
    std::unique_ptr<libdeflate_decompressor, DecompressorFree> rowDecompressor_;
    std::unique_ptr<z_stream_s, StreamEnd> stream_;  // null: rows are not packed as shots come
    std::vector<uint8_t> packedRows_;                // the zlib stream so far
    int rowsPacked_ = 0;
    int rowCellHeight_ = 0;
    bool rowsStopped_ = false;  // a taller shot came after a row was packed: laid out again at the end
};

}  // namespace desktop
