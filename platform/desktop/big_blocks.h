#pragma once
// SDL's memory for the headless tour. A picture, a frame or SDL's scratch surface of a few
// megabytes is a fresh mapping each time, and filling one page by page costs the tour a third of
// its kernel time; a block of at least kBigBlock bytes is therefore given a mapping of its own,
// laid on a huge-page boundary and marked for huge pages, so that it is filled a huge page at a
// time. A freed block's mapping, its pages already filled, is kept for the blocks that follow (a
// picture's decoding takes the memory of the one before, cut to its size), since the system
// clears every fresh page before handing it over. What is kept stays within kKeptBytes and never
// makes the big blocks hold more than the most they were handed out at once, so the peak moves
// little; the oldest kept go back to the system first. Smaller blocks are the C library's.
#include <cstddef>

namespace desktop {

inline constexpr size_t kBigBlock = size_t{2} << 20;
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
