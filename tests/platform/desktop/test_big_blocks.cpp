// SDL's memory for the headless tour: big blocks come zeroed when asked so and keep their bytes
// when they move, small ones and blocks from before stay the C library's, and the mappings kept
// for reuse stay within their allowance.
#include "platform/desktop/big_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace desktop {
namespace {

bool allZero(const void* block, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) {
            return false;
        }
    }
    return true;
}

TEST(BigBlocks, ABigBlockIsItsOwnAndACallocOneIsZeroedAfterAnotherWasWrittenOver) {
    const size_t held = bigBlocksHeld();
    void* first = bigMalloc(kHugePage);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(bigBlocksHeld(), held + 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % kHugePage, 0u) << "on a huge-page boundary";
    std::memset(first, 0xab, kHugePage);
    bigFree(first);
    EXPECT_EQ(bigBlocksHeld(), held);
    for (const size_t size : {kBigBlock, kBigBlock + 1, 3 * kBigBlock + 123}) {
        void* zeroed = bigCalloc(1, size);
        ASSERT_NE(zeroed, nullptr);
        EXPECT_TRUE(allZero(zeroed, size)) << size;
        bigFree(zeroed);
    }
    // Small blocks are the C library's, zeroed as calloc zeroes them.
    void* small = bigCalloc(16, 64);
    ASSERT_NE(small, nullptr);
    EXPECT_TRUE(allZero(small, 16 * 64));
    EXPECT_EQ(bigBlocksHeld(), held);
    bigFree(small);
    // A count times a size past what memory can address is refused, not wrapped round.
    EXPECT_EQ(bigCalloc(std::numeric_limits<size_t>::max() / 2, 4), nullptr);
    bigFree(nullptr);
}

TEST(BigBlocks, ReallocKeepsTheBytesBetweenSmallAndBigAndForeignBlocksAreFreedByTheirOwner) {
    const size_t held = bigBlocksHeld();
    const auto fill = [](void* block, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            static_cast<uint8_t*>(block)[i] = static_cast<uint8_t>(i * 7);
        }
    };
    const auto same = [](const void* block, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            if (static_cast<const uint8_t*>(block)[i] != static_cast<uint8_t>(i * 7)) {
                return false;
            }
        }
        return true;
    };
    // A block of the C library's, as SDL may have taken before it was given these functions.
    void* block = std::malloc(1000);
    fill(block, 1000);
    const struct {
        size_t size;
        size_t kept;
    } steps[] = {
        {kBigBlock + 10, 1000},  // from the C library's to a big one
        {kBigBlock + 20, 1000},  // grown inside its mapping
        {4 * kBigBlock, 1000},   // moved to a bigger mapping
        {500, 500},              // back to a small one
    };
    for (const auto& step : steps) {
        block = bigRealloc(block, step.size);
        ASSERT_NE(block, nullptr) << step.size;
        EXPECT_TRUE(same(block, step.kept)) << step.size;
        fill(block, step.size);
    }
    EXPECT_EQ(bigBlocksHeld(), held);
    bigFree(block);
    bigFree(std::malloc(kBigBlock));  // a big block of the C library's goes back to it
    EXPECT_EQ(bigBlocksHeld(), held);
    void* fresh = bigRealloc(nullptr, kBigBlock);
    EXPECT_EQ(bigBlocksHeld(), held + 1);
    bigFree(fresh);
}

// A freed block's mapping serves the next block that fits in it, cut to that block's size, or
// grows into one up to twice its size; its old bytes never reach a calloc.
TEST(BigBlocks, AKeptMappingServesTheNextBlockThatFitsOrGrowsAndIsZeroedForCalloc) {
    const struct {
        size_t freed;
        size_t grown;
    } growths[] = {
        {3 * kBigBlock, 4 * kBigBlock},  // under a huge page
        {kHugePage, 2 * kHugePage},      // huge pages moved to another huge-page boundary
        {kHugePage / 2, kHugePage},      // into a huge page
    };
    for (const auto& growth : growths) {
        letGoOfKeptBigBlocks();
        void* first = bigMalloc(growth.freed);
        ASSERT_NE(first, nullptr);
        std::memset(first, 0xab, growth.freed);
        bigFree(first);
        EXPECT_EQ(bigBytesKept(), growth.freed);
        void* grown = bigCalloc(1, growth.grown);
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(bigBytesKept(), 0u) << growth.freed << " did not grow";
        EXPECT_TRUE(allZero(grown, growth.grown)) << growth.freed;
        if (growth.grown >= kHugePage) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % kHugePage, 0u) << growth.grown;
        }
        bigFree(grown);
    }
    const size_t larger = bigBytesKept();

    // A smaller block takes it, cut to size: all of the kept mapping leaves the keep.
    const size_t smaller = kBigBlock + 4096 * 3 + 17;
    void* zeroed = bigCalloc(1, smaller);
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(bigBytesKept(), 0u) << larger << " was not reused";
    EXPECT_TRUE(allZero(zeroed, smaller));
    std::memset(zeroed, 0xcd, smaller);

    // Grown past what it was cut to, it moves and keeps its bytes.
    void* moved = bigRealloc(zeroed, 8 * kHugePage);
    ASSERT_NE(moved, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(moved);
    EXPECT_TRUE(bytes[0] == 0xcd && bytes[smaller - 1] == 0xcd);
    bigFree(moved);
    letGoOfKeptBigBlocks();
    EXPECT_EQ(bigBytesKept(), 0u);
}

// What is kept stays within its allowance, however many blocks are freed, and never makes the
// blocks hold more than the most they were handed out at once.
TEST(BigBlocks, KeptMappingsStayWithinTheAllowanceAndTheMostEverHeld) {
    letGoOfKeptBigBlocks();
    const size_t each = kBigBlock + kBigBlock / 2;
    std::vector<void*> blocks;
    for (size_t held = 0; held < kKeptBytes + 3 * each; held += each) {
        blocks.push_back(bigMalloc(each));
        ASSERT_NE(blocks.back(), nullptr);
    }
    for (void* block : blocks) {
        bigFree(block);
        EXPECT_LE(bigBytesKept(), kKeptBytes);
    }
    EXPECT_GT(bigBytesKept(), kKeptBytes - each) << "the latest freed are kept";
    letGoOfKeptBigBlocks();

    // Two blocks held at once, then one: what is kept plus what is held stays within the two.
    void* a = bigMalloc(each);
    void* b = bigMalloc(each);
    bigFree(a);
    bigFree(b);
    EXPECT_EQ(bigBytesKept(), 2 * each);
    void* c = bigMalloc(each);  // takes one of them
    EXPECT_EQ(bigBytesKept(), each);
    void* d = bigMalloc(3 * each);  // fits none, nor grows from one: the held would pass the most ever held
    EXPECT_EQ(bigBytesKept(), 0u);
    bigFree(c);
    bigFree(d);
    EXPECT_LE(bigBytesKept(), kKeptBytes);
    letGoOfKeptBigBlocks();
}

}  // namespace
}  // namespace desktop
