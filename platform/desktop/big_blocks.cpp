#include "platform/desktop/big_blocks.h"

#include <SDL.h>
#include <malloc.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/base/address_sanitizer.h"

namespace desktop {
namespace {

constexpr size_t kPage = 4096;

struct Mapping {
    void* start;
    size_t length;
};

// Every big block handed out and its mapping's length: a block not here is the C library's.
// Beside them, the mappings of blocks freed lately, their pages already there, for the next
// blocks to take instead of fresh mappings the system must clear page by page again. What is
// kept never makes the blocks hold more than the most they were ever handed out at once.
struct Held {
    std::mutex mutex;
    std::unordered_map<void*, size_t> blocks;
    size_t heldBytes = 0;       // of the blocks handed out
    size_t mostHeld = 0;        // the most heldBytes ever was
    std::vector<Mapping> kept;  // the latest freed last
    size_t keptBytes = 0;
};

Held& held() {
    static Held* const h = new Held();  // never destroyed: SDL may free blocks during exit
    return *h;
}

size_t heldLength(void* block) {
    Held& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    const auto found = h.blocks.find(block);
    return found == h.blocks.end() ? 0 : found->second;
}

void handOut(Held& h, void* block, size_t length) {
    h.blocks.emplace(block, length);
    h.heldBytes += length;
    h.mostHeld = std::max(h.mostHeld, h.heldBytes);
}

// Lets go of the oldest kept mappings until what is kept fits beside held bytes handed out:
// within kKeptBytes, and never past the most ever handed out at once. The caller unmaps what
// it is given outside the lock.
void shed(Held& h, size_t held, std::vector<Mapping>& gone) {
    const size_t room = std::min(kKeptBytes, h.mostHeld > held ? h.mostHeld - held : 0);
    size_t first = 0;
    while (first < h.kept.size() && h.keptBytes > room) {
        h.keptBytes -= h.kept[first].length;
        gone.push_back(h.kept[first++]);
    }
    h.kept.erase(h.kept.begin(), h.kept.begin() + static_cast<std::ptrdiff_t>(first));
}

void unmapAll(const std::vector<Mapping>& mappings) {
    for (const Mapping& mapping : mappings) {
        munmap(mapping.start, mapping.length);
    }
}

// A fresh mapping of length bytes (zeroed by the system); one of a huge page or more starts on a
// huge-page boundary and is marked for huge pages. Null when the system has no room.
void* mapFresh(size_t length) {
    if (length < kHugePage) {
        void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        return block == MAP_FAILED ? nullptr : block;
    }
    void* wide =
        mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (wide == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<uintptr_t>(wide);
    const uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start) {
        munmap(wide, aligned - start);
    }
    if (const uintptr_t end = start + length + kHugePage; end > aligned + length) {
        munmap(reinterpret_cast<void*>(aligned + length), end - (aligned + length));
    }
    void* block = reinterpret_cast<void*>(aligned);
    madvise(block, length, MADV_HUGEPAGE);  // a hint: without huge pages the block still works
    return block;
}

// The pages of a kept mapping moved, not copied, to the start of a mapping of length bytes (on a
// huge-page boundary and marked for huge pages when that large); the rest of it is fresh. Null,
// with the kept mapping left as it was, when the system will not move it.
void* growMapping(const Mapping& mapping, size_t length) {
    if (length < kHugePage) {
        void* moved = mremap(mapping.start, mapping.length, length, MREMAP_MAYMOVE);
        return moved == MAP_FAILED ? nullptr : moved;
    }
    void* target = mapFresh(length);  // nothing of it touched yet: only its place is taken
    if (!target) {
        return nullptr;
    }
    void* moved = mremap(mapping.start, mapping.length, length, MREMAP_MAYMOVE | MREMAP_FIXED, target);
    if (moved == MAP_FAILED) {
        munmap(target, length);
        return nullptr;
    }
    madvise(moved, length, MADV_HUGEPAGE);  // a mapping moved from under a huge page has no mark
    return moved;
}

// The smallest kept mapping that holds length bytes, cut down to them and handed out again.
// Failing that, the largest kept one of at least half of length, grown into a block of length
// (a picture's decoding a little larger than the one before it). Null when neither is kept; the
// kept mappings then make room for a fresh one.
void* takeKept(size_t length) {
    Held& h = held();
    std::vector<Mapping> gone;
    void* taken = nullptr;
    Mapping grow{nullptr, 0};
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        auto best = h.kept.end();
        auto largest = h.kept.end();
        for (auto it = h.kept.begin(); it != h.kept.end(); ++it) {
            if (it->length >= length && (best == h.kept.end() || it->length < best->length)) {
                best = it;
            }
            if (largest == h.kept.end() || it->length > largest->length) {
                largest = it;
            }
        }
        if (best != h.kept.end()) {
            taken = best->start;
            h.keptBytes -= best->length;
            if (best->length > length) {
                gone.push_back({static_cast<char*>(taken) + length, best->length - length});
            }
            h.kept.erase(best);
            handOut(h, taken, length);
        } else {
            if (largest != h.kept.end() && largest->length >= length / 2) {
                grow = *largest;
                h.keptBytes -= grow.length;
                h.kept.erase(largest);
            }
            shed(h, h.heldBytes + length, gone);
        }
    }
    unmapAll(gone);
    if (grow.start) {
        taken = growMapping(grow, length);
        if (!taken) {
            munmap(grow.start, grow.length);
            return nullptr;
        }
        std::lock_guard<std::mutex> lock(h.mutex);
        handOut(h, taken, length);
    }
    return taken;
}

// A mapping of at least size bytes: a kept one, or a fresh one (zeroed). fresh says which.
void* mapBig(size_t size, bool* fresh) {
    const size_t length = (size + kPage - 1) / kPage * kPage;
    if (length < size || length > std::numeric_limits<size_t>::max() - kHugePage) {
        return nullptr;
    }
    if (void* kept = takeKept(length)) {
        *fresh = false;
        return kept;
    }
    *fresh = true;
    void* block = mapFresh(length);
    if (block) {
        Held& h = held();
        std::lock_guard<std::mutex> lock(h.mutex);
        handOut(h, block, length);
    }
    return block;
}

}  // namespace

bool useBigBlocksForSdl() {
    if (ke::kAddressSanitizer) {
        return false;  // SDL's pixels stay on the heap the sanitizer watches
    }
    return SDL_SetMemoryFunctions(bigMalloc, bigCalloc, bigRealloc, bigFree) == 0;
}

void* bigMalloc(size_t size) {
    bool fresh = false;
    return size >= kBigBlock ? mapBig(size, &fresh) : std::malloc(size);
}

void* bigCalloc(size_t count, size_t size) {
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size) {
        return nullptr;
    }
    if (count * size < kBigBlock) {
        return std::calloc(count, size);
    }
    bool fresh = false;
    void* block = mapBig(count * size, &fresh);
    if (block && !fresh) {
        std::memset(block, 0, count * size);  // a kept mapping still holds its last block's bytes
    }
    return block;
}

void* bigRealloc(void* block, size_t size) {
    if (!block) {
        return bigMalloc(size);
    }
    const size_t length = heldLength(block);
    if (length == 0 && size < kBigBlock) {
        return std::realloc(block, size);
    }
    if (length != 0 && size <= length && size >= kBigBlock) {
        return block;  // still fits its mapping
    }
    void* moved = bigMalloc(size);
    if (!moved) {
        return nullptr;  // the old block stays, as realloc leaves it
    }
    const size_t had = length != 0 ? length : malloc_usable_size(block);
    std::memcpy(moved, block, had < size ? had : size);
    bigFree(block);
    return moved;
}

void bigFree(void* block) {
    if (!block) {
        return;
    }
    bool ours = false;
    std::vector<Mapping> gone;
    {
        Held& h = held();
        std::lock_guard<std::mutex> lock(h.mutex);
        if (const auto found = h.blocks.find(block); found != h.blocks.end()) {
            ours = true;
            const Mapping freed{block, found->second};
            h.heldBytes -= freed.length;
            h.blocks.erase(found);
            if (freed.length <= kKeptBytes) {
                h.kept.push_back(freed);
                h.keptBytes += freed.length;
                shed(h, h.heldBytes, gone);
            } else {
                gone.push_back(freed);  // the largest (the contact sheet) are never kept
            }
        }
    }
    if (ours) {
        unmapAll(gone);
    } else {
        std::free(block);
    }
}

size_t bigBlocksHeld() {
    Held& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.blocks.size();
}

size_t bigBytesKept() {
    Held& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.keptBytes;
}

void letGoOfKeptBigBlocks() {
    Held& h = held();
    std::vector<Mapping> gone;
    {
        std::lock_guard<std::mutex> lock(h.mutex);
        h.mostHeld = h.heldBytes;
        shed(h, h.heldBytes, gone);
    }
    unmapAll(gone);
}

}  // namespace desktop
