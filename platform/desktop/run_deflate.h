#pragma once
// A deflate stream made for screens: a screen is mostly runs of one colour and rows that repeat
// the row above, so those two repeats are all it looks for, and it looks for them a pixel at a
// time straight on the frame's 32-bit pixels (several pixels a step), writing them with deflate's
// fixed codes. Several times faster than a general deflate at its quickest setting on the game's
// frames, for files about half as large again; a picture with few repeats packs to at most an
// eighth more than its bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace desktop {

// Appends to out the raw deflate stream (no zlib wrapper) of a PNG picture's rows fromRow up to
// toRow: each row its filter byte (0, none) and then its pixels as R, G, B, read from the 32-bit
// XRGB rows at xrgb (the picture's first row), pitch bytes apart, width pixels each. The rows
// before fromRow are looked back to as the whole stream would: the parts of a picture, each but
// the last packed with last false (it then ends on a byte boundary), are the whole stream when
// appended one after another, so that they can be packed on several threads at once. With adler,
// zlib's checksum of those rows (as if they were the whole stream) is put there too.
void runDeflateRows(const uint8_t* xrgb, size_t width, size_t pitch, size_t fromRow, size_t toRow, bool last,
                    std::vector<uint8_t>* out, uint32_t* adler = nullptr);
// zlib's checksum of two parts one after the other, from the checksums of each and the second's
// length.
uint32_t joinedAdler32(uint32_t first, uint32_t second, size_t secondBytes);

// The pixels of such a row (R, G, B each, after its filter byte) back as 32-bit XRGB, the top byte
// 0.
void unpackRow(const uint8_t* rgb, size_t width, uint32_t* xrgb);

// From now on the rows are looked at in steps of at most pixels pixels (16, 8 or 4), as far as
// this machine has them; the widest it has unless told. Returns the step now used. For the tests,
// which pack with each step the machine has.
size_t useDeflateSteps(size_t pixels);

}  // namespace desktop
