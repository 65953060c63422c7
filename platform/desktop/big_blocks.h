#pragma once
// SDL's memory for the headless tour. A picture, a frame or SDL's scratch surface of a few
// megabytes is a fresh mapping each time, and filling one page by page costs the tour a third of
// its kernel time; a block of at least kBigBlock bytes is therefore given a mapping of its own,
// laid on a huge-page boundary and marked for huge pages, so that it is filled a huge page at a
// time. Its memory goes back to the system when it is freed, as before: the peak does not move.
// Smaller blocks are the C library's.
#include <cstddef>

namespace desktop {

inline constexpr size_t kBigBlock = size_t{2} << 20;

// Makes these functions SDL's memory functions; call before SDL allocates anything (a block SDL
// took earlier is still freed right). False when SDL refuses, and in a build with the address
// sanitizer, which keeps SDL on the heap it watches.
bool useBigBlocksForSdl();

void* bigMalloc(size_t size);
void* bigCalloc(size_t count, size_t size);
void* bigRealloc(void* block, size_t size);
// Frees a block from any of the three above, or from the C library's own malloc.
void bigFree(void* block);
// How many big blocks are held now.
size_t bigBlocksHeld();

}  // namespace desktop
