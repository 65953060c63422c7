#pragma once
// The whole tour on one picture: every screenshot shrunk into a grid, each with its name under it,
// so a person sees every screen of the game at a glance.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct libdeflate_decompressor;
struct _TTF_Font;
typedef struct _TTF_Font TTF_Font;

namespace desktop {

// The tour's screenshots, each shrunk to its cell as it is taken and kept packed in memory, so
// that the sheet is laid out at the end without reading back the frames written as PNG, and the
// run holds a few kilobytes per screenshot rather than a frame's pixels. While the shots keep to
// one shape, the grid is laid out and packed a row at a time as they come, so that writing the
// sheet at the end is little more than its labels. Shots may be added from
// the thread that writes them; write is called once they all are.
class ContactSheet {
  public:
    ContactSheet();
    ~ContactSheet();
    ContactSheet(const ContactSheet&) = delete;
    ContactSheet& operator=(const ContactSheet&) = delete;

    // Keeps frame (32-bit XRGB) shrunk to a cell's width, keeping its shape, with label under it.
    // A null frame, or one that cannot be shrunk, keeps its cell, dark, with its label.
    void add(const SDL_Surface* frame, std::string label);
    bool empty() const;

    // Writes the grid to outPath as PNG, at most four to a row, labelled in the font at fontPath
    // (no labels when it cannot be opened). False and the reason in fault when there is nothing to
    // lay out or the sheet cannot be made or written.
    bool write(const std::string& fontPath, const std::string& outPath, std::string* fault);

    struct SurfaceFree {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };

  private:
    struct Cell {
        std::string label;
        int frameWidth = 0;
        int frameHeight = 0;
        int width = 0;  // the shrunk picture's, 0 when there is none
        int height = 0;
        // Its rows as a PNG's, deflated; none while it lies in the grid laid out as the shots come.
        std::vector<uint8_t> packed;
    };
    // A finished row of the grid's pictures, packed as that part of the sheet's PNG stream.
    struct Band {
        std::vector<uint8_t> packed;
        uint32_t adler = 0;
        std::vector<uint32_t> lastRow;  // the pictures' last pixel row, which the labels' rows follow
    };
    using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;
    // Lays the shot just kept (its picture in shrunk_ when it has one) into the grid's row being
    // filled, and packs the row once it is full; drops the early layout when the shot does not
    // fit the cell height the sheet was begun with.
    void layOutEarly(const Cell& shot);
    // Gives up laying out the grid as the shots come: every shot kept so far is packed on its
    // own, as when the sheet is laid out whole at the end.
    void dropEarly();
    // Whether the rows of the grid packed as the shots came make the sheet of every shot kept.
    bool earlyFits(int cellHeight) const;
    // Writes the sheet from the rows of the grid packed as the shots came, with their labels;
    // false and the reason in fault when it cannot.
    bool writeEarly(int cellHeight, TTF_Font* font, const std::string& outPath, std::string* fault) const;
    // Unpacks shot's picture by way of rows into sheet, its top left corner at x, y; false when it
    // has none, it does not fit there or it cannot be unpacked.
    static bool unpack(const Cell& shot, libdeflate_decompressor* decompressor, std::vector<uint8_t>& rows,
                       SDL_Surface* sheet, int x, int y);

    mutable std::mutex mutex_;
    std::vector<Cell> cells_;
    Surface shrunk_;  // the last shot shrunk, before it is packed
    // The sheet laid out as the shots come, a row of the grid at a time, assuming four to a row
    // and cells as tall as the first shot's: the common case, so that writing it at the end only
    // has the labels and the last row left. Row 0 of band_ is the gap above the grid's row.
    bool early_ = true;
    int earlyHeight_ = 0;
    Surface band_;
    std::vector<Band> bands_;
};

}  // namespace desktop
