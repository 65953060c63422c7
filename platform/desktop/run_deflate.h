#pragma once
// A deflate stream made for screens: a screen is mostly runs of one colour and rows that repeat
// the row above, so those two repeats are all it looks for, in one pass, and it writes them with
// deflate's fixed codes. Several times faster than a general deflate at its quickest setting on
// the game's frames, for files about half as large again; a picture with few repeats packs to at
// most an eighth more than its bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace desktop {

// Appends to out the raw deflate stream (no zlib wrapper) of size bytes at data, made of rows
// rowBytes long of pixels pixelBytes long. Any data packs (sizes that are not whole rows or
// pixels only pack less well); a rowBytes past deflate's window is not looked back to.
void runDeflate(const uint8_t* data, size_t size, size_t pixelBytes, size_t rowBytes,
                std::vector<uint8_t>* out);
// The same for the bytes from up to to of data only, looking back before from as the whole stream
// would: the parts of a picture, each but the last packed with last false (it then ends on a byte
// boundary), are the whole stream when appended one after another, so that they can be packed on
// several threads at once.
void runDeflatePart(const uint8_t* data, size_t from, size_t to, size_t pixelBytes, size_t rowBytes,
                    bool last, std::vector<uint8_t>* out);

}  // namespace desktop
