/*
 * Cuts small pieces one after another from large blocks. A request first tries the list of freed
 * pieces of its rounded size, then the block being filled, then the next block, new if need be.
 * The count of live pieces ties allocate and free together: when it falls to zero, the lists and
 * the fill position start over while the blocks stay.
 */
#include "engine/base/block_pool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/base/address_sanitizer.h"

namespace ke {
namespace {

// Sizes are rounded up to the grain.
constexpr size_t kGrain = 8;
// The first block serves a screen's few hundred objects; a crowd needs the further ones.
constexpr size_t kFirstBlockBytes = 256 * 1024;
constexpr size_t kBlockBytes = 2 * 1024 * 1024;

// 20 bytes take 3 grains, so 24 bytes; a request for 0 still takes one, which leaves room for the
// link a freed piece carries.
size_t grainsOf(size_t bytes) {
    return std::max<size_t>(1, (bytes + kGrain - 1) / kGrain);
}

}  // namespace

BlockPool::BlockPool(size_t largest) : largest_(largest), freed_(grainsOf(largest) + 1, nullptr) {}

BlockPool::~BlockPool() {
    for (const Block& block : blocks_) {
        std::free(block.bytes);
    }
}

bool BlockPool::isPooled() {
    return !kAddressSanitizer;
}

void* BlockPool::allocate(size_t bytes) {
    if (kAddressSanitizer || bytes > largest_) {
        return ::operator new(bytes);
    }
    const size_t grains = grainsOf(bytes);
    ++live_;
    if (void* reused = freed_[grains]) {
        freed_[grains] = *static_cast<void**>(reused);
        return reused;
    }
    return take(grains * kGrain);
}

void BlockPool::free(void* p, size_t bytes) {
    if (!p) {
        return;
    }
    // The same test as in allocate, so bytes must be the size asked for there: it decides which
    // heap p goes back to and, below, which list.
    if (kAddressSanitizer || bytes > largest_) {
        ::operator delete(p);
        return;
    }
    const size_t grains = grainsOf(bytes);
    *static_cast<void**>(p) = freed_[grains];
    freed_[grains] = p;
    if (--live_ == 0) {
        startAfresh();
    }
}

void* BlockPool::take(size_t size) {
    // A piece never straddles two blocks: a tail too short for it stays unused until the pool
    // starts afresh.
    if (blocks_.empty() || used_ + size > blocks_[block_].size) {
        if (!blocks_.empty()) {
            ++block_;
        }
        if (block_ == blocks_.size()) {
            Block fresh{nullptr, blocks_.empty() ? kFirstBlockBytes : kBlockBytes};
            if (blocks_.empty()) {
                fresh.bytes = static_cast<std::byte*>(std::malloc(fresh.size));
            } else {
                fresh.bytes = static_cast<std::byte*>(std::aligned_alloc(kBlockBytes, kBlockBytes));
#if defined(__linux__)
                if (fresh.bytes) {
                    madvise(fresh.bytes, kBlockBytes, MADV_HUGEPAGE);  // a hint: all works without
                }
#endif
            }
            if (!fresh.bytes) {
                throw std::bad_alloc();
            }
            blocks_.push_back(fresh);
        }
        used_ = 0;
    }
    void* p = blocks_[block_].bytes + used_;
    used_ += size;
    return p;
}

void BlockPool::startAfresh() {
    // The lists must be emptied along with the position: their pieces lie in memory that take will
    // cut again, and one piece could get two holders.
    std::fill(freed_.begin(), freed_.end(), nullptr);
    block_ = 0;
    used_ = 0;
}

}  // namespace ke
