#pragma once
// The pack's own PNG reader: the kinds of PNG our art is made of (8 bits a sample, not
// interlaced, no transparent colour), read whole with one inflate and turned into the very surface
// the picture library makes of them: the same pixel format and pitch, the same palette and colour
// count, the same bytes. Every other PNG is left to the picture library.
//
// Damage is not final here: the picture library reads past some faults (a wrong checksum at the
// end of the image data, bytes after it) and its surface is what the game has always drawn, so a
// damaged PNG is still handed to it, and this reader's words are the fault only when it too fails.
// The one exception is a picture larger than its file could ever hold: that is refused before
// anything is made of its size.
#include <SDL.h>

#include <string>
#include <string_view>

namespace sdl {

enum class PngVerdict {
    kDecoded,  // surface holds the picture
    kNotMine,  // a kind of PNG (or no PNG at all) this reader leaves to the picture library
    kDamaged,  // fault says what is wrong; the picture library may still read past it
    kRefused,  // fault says what is wrong; no reader can make a picture of it
};

struct PngDecoded {
    PngVerdict verdict = PngVerdict::kNotMine;
    SDL_Surface* surface = nullptr;  // the caller frees it
    std::string fault;
};

PngDecoded decodePng(std::string_view bytes);

}  // namespace sdl
