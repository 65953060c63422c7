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

namespace desktop {

// The tour's screenshots, each shrunk to its cell as it is taken and kept packed in memory, so
// that the sheet is laid out at the end without reading back the frames written as PNG, and the
// run holds a few kilobytes per screenshot rather than a frame's pixels. Shots may be added from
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
    bool write(const std::string& fontPath, const std::string& outPath, std::string* fault) const;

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
        std::vector<uint8_t> packed;  // its rows as a PNG's, deflated
    };
    using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;
    // Unpacks shot's picture by way of rows into sheet, its top left corner at x, y; false when it
    // has none, it does not fit there or it cannot be unpacked.
    static bool unpack(const Cell& shot, libdeflate_decompressor* decompressor, std::vector<uint8_t>& rows,
                       SDL_Surface* sheet, int x, int y);

    mutable std::mutex mutex_;
    std::vector<Cell> cells_;
    Surface shrunk_;  // the last shot shrunk, before it is packed
};

}  // namespace desktop
