#include "platform/desktop/big_blocks.h"

#include <SDL.h>
#include <malloc.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

namespace desktop {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPage = 4096;

// Every big block handed out and its mapping's length: a block not here is the C library's.
struct Held {
    std::mutex mutex;
    std::unordered_map<void*, size_t> blocks;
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

// A fresh mapping of size bytes (zeroed by the system) starting on a huge-page boundary.
void* mapBig(size_t size) {
    const size_t length = (size + kPage - 1) / kPage * kPage;
    if (length < size || length > std::numeric_limits<size_t>::max() - kHugePage) {
        return nullptr;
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
    Held& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    h.blocks.emplace(block, length);
    return block;
}

}  // namespace

bool useBigBlocksForSdl() {
    if (kSanitized) {
        return false;  // SDL's pixels stay on the heap the sanitizer watches
    }
    return SDL_SetMemoryFunctions(bigMalloc, bigCalloc, bigRealloc, bigFree) == 0;
}

void* bigMalloc(size_t size) {
    return size >= kBigBlock ? mapBig(size) : std::malloc(size);
}

void* bigCalloc(size_t count, size_t size) {
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size) {
        return nullptr;
    }
    return count * size >= kBigBlock ? mapBig(count * size) : std::calloc(count, size);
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
    size_t length = 0;
    {
        Held& h = held();
        std::lock_guard<std::mutex> lock(h.mutex);
        if (const auto found = h.blocks.find(block); found != h.blocks.end()) {
            length = found->second;
            h.blocks.erase(found);
        }
    }
    if (length != 0) {
        munmap(block, length);
    } else {
        std::free(block);
    }
}

size_t bigBlocksHeld() {
    Held& h = held();
    std::lock_guard<std::mutex> lock(h.mutex);
    return h.blocks.size();
}

}  // namespace desktop
