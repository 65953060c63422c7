#pragma once
// SDL's memory for the headless tour. A picture, a frame or SDL's scratch surface is a fresh block
// each time, and the system clears every fresh page before handing it over: with the C library, the
// pictures' pixels also go back to the system whenever pictures are let go of, and come back a page
// at a time. A block of at least kBigBlock bytes is therefore given a mapping of its own (one of
// kHugePage or more laid on a huge-page boundary and marked for huge pages, so that it is filled a
// huge page at a time), and a freed one's mapping, its pages already there, is kept for the blocks
// that follow (a picture's decoding takes the memory of the one before, cut to its size, or grown
// to it when the picture is at most twice as large). What is kept stays within kKeptBytes and never
// makes these blocks hold more than the most they were handed out at once, so the peak hardly
// moves; the oldest kept go back to the system first. Smaller blocks are the C library's.
#include <cstddef>

namespace desktop {

inline constexpr size_t kBigBlock = size_t{256} << 10;
inline constexpr size_t kHugePage = size_t{2} << 20;
inline constexpr size_t kKeptBytes = size_t{8} << 20;

// Makes these functions SDL's memory functions; call before SDL allocates anything (a block SDL
// took earlier is still freed right). False when SDL refuses, and in a build with the address
// sanitizer, which keeps SDL on the heap it watches.
bool useBigBlocksForSdl();

void* bigMalloc(size_t size);
void* bigCalloc(size_t count, size_t size);
void* bigRealloc(void* block, size_t size);
// Frees a block from any of the three above, or from the C library's own malloc.
void bigFree(void* block);
// How many big blocks are held now (handed out, not kept).
size_t bigBlocksHeld();
// The bytes of the freed blocks' mappings kept for reuse.
size_t bigBytesKept();
// Hands every kept mapping back to the system, and counts the most held at once from now on.
void letGoOfKeptBigBlocks();

}  // namespace desktop
