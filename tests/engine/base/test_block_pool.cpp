// The block pool that actions and nodes live in: objects of one size one after another, a piece
// freed taken by the next object of its size, a fresh start once all are gone, and big objects
// from the ordinary heap.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/block_pool.h"

namespace ke {
namespace {

uintptr_t at(void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

TEST(BlockPool, LaysObjectsOutInOrderReusesFreedPiecesAndStartsAfresh) {
    if (!BlockPool::isPooled()) {
        GTEST_SKIP() << "the sanitizer builds use the ordinary heap";
    }
    BlockPool pool(256);
    // 70 bytes take 72: one after another, with nothing between them, across the first block's
    // end into the next.
    std::vector<void*> crowd;
    for (int i = 0; i < 5000; ++i) {
        crowd.push_back(pool.allocate(70));
    }
    size_t jumps = 0;
    for (size_t i = 1; i < crowd.size(); ++i) {
        if (at(crowd[i]) - at(crowd[i - 1]) != 72) {
            ++jumps;  // a new block
        }
    }
    EXPECT_EQ(jumps, 1u);

    // A freed piece goes to the next object of its size (rounded), not to another size.
    void* freedPiece = crowd[10];
    pool.free(freedPiece, 70);
    void* other = pool.allocate(16);
    EXPECT_NE(other, freedPiece);
    EXPECT_EQ(pool.allocate(65), freedPiece);  // crowd[10] again

    // Once everything is gone, the next object starts where the first did.
    for (void* p : crowd) {
        pool.free(p, 70);
    }
    pool.free(other, 16);
    EXPECT_EQ(pool.allocate(24), crowd[0]);

    // Bigger than the pool's largest: the ordinary heap, freed there.
    void* big = pool.allocate(300);
    ASSERT_NE(big, nullptr);
    pool.free(big, 300);
}

}  // namespace
}  // namespace ke
