#pragma once
// A decoded picture's pixels copied into a texture's: the common 32-bit cases in one pass each,
// giving the very bytes SDL's own conversion gives in a texture it has just cleared (the unused
// byte of an opaque texture stays 0); anything else through SDL's conversion.
#include <SDL.h>

namespace sdl {

// Copies width x height pixels of format from (rows fromPitch bytes apart) into pixels of format
// into (rows intoPitch bytes apart); false when SDL cannot convert between the two.
bool copyTexturePixels(int width, int height, Uint32 from, const void* source, int fromPitch, Uint32 into,
                       void* pixels, int intoPitch);

}  // namespace sdl
