#pragma once
// A picture file of the pack decoded whole, or why not. A JPEG is decoded strictly: the decoder
// carries on past damage (a file cut short comes out grey below the cut, a flipped bit as
// smeared blocks), so any warning it gives on the way makes the picture one that cannot be
// decoded, reported as a damaged PNG is, rather than drawn as garbage without a word. A PNG of
// the kinds our art is made of is read by the pack's own reader (png_decoder.h), into the very
// surface the picture library would make; any other picture goes to the picture library.
#include <SDL.h>

#include <string>

namespace sdl {

// The decoded picture (the caller frees it), or null with fault saying why.
SDL_Surface* loadPictureFile(const std::string& path, std::string* fault);

}  // namespace sdl
