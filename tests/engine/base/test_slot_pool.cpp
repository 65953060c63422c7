// The slot pool that nodes keep their positions in: the lowest free slot first, addresses that
// hold while the pool grows, and a fresh start once every slot is free.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/base/slot_pool.h"

namespace ke {
namespace {

TEST(SlotPool, HandsOutTheLowestFreeSlotAndKeepsAddressesWhileItGrows) {
    SlotPool<double> pool;
    std::vector<SlotPool<double>::Slot> held;
    for (uint32_t i = 0; i < 20000; ++i) {  // past a chunk's end, twice
        held.push_back(pool.take());
        *held.back().value = i;
        EXPECT_EQ(held.back().index, i);
    }
    for (size_t i = 1; i < 8192; ++i) {
        ASSERT_EQ(held[i].value, held[i - 1].value + 1) << "within a chunk, slots lie side by side";
    }
    // Freed in any order, slots come back lowest first, and then the pool goes on past its end.
    for (const uint32_t index : {900u, 7u, 12000u, 300u}) {
        pool.give(index);
    }
    for (const uint32_t expected : {7u, 300u, 900u, 12000u, 20000u}) {
        const SlotPool<double>::Slot slot = pool.take();
        EXPECT_EQ(slot.index, expected);
        if (expected < held.size()) {
            EXPECT_EQ(slot.value, held[expected].value) << "a slot keeps its address";
        }
    }
    // What the other holders wrote is still there after all the growing and reuse.
    for (const uint32_t i : {0u, 8191u, 8192u, 19999u}) {
        EXPECT_EQ(*held[i].value, i);
    }
    EXPECT_EQ(pool.live(), 20001u);
}

TEST(SlotPool, StartsAgainFromItsFirstSlotOnceAllAreFree) {
    SlotPool<float> pool;
    std::vector<uint32_t> held;
    for (int i = 0; i < 100; ++i) {
        held.push_back(pool.take().index);
    }
    for (auto it = held.rbegin(); it != held.rend(); ++it) {  // the first given back last
        pool.give(*it);
    }
    EXPECT_EQ(pool.live(), 0u);
    EXPECT_EQ(pool.take().index, 0u);
    EXPECT_EQ(pool.take().index, 1u);
}

}  // namespace
}  // namespace ke
