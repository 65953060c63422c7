// The page's std::rand draws what the desktop's C library draws from the same seed, so that a game
// seeded from the virtual clock plays the same targets and enemies in both.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/web/libc_random.h"

namespace web {
namespace {

TEST(LibcRandom, DrawsTheDesktopsNumbersFromEverySeed) {
    // 0 (which draws as 1), small seeds, the seeds of virtual clocks and the largest one.
    for (unsigned seed : {0u, 1u, 2u, 7u, 12345u, 1735180000u, 2147483647u, 2147483648u, 4294967295u}) {
        LibcRandom drawn;
        drawn.seed(seed);
        std::srand(seed);
        for (int i = 0; i < 2000; ++i) {
            ASSERT_EQ(drawn.next(), std::rand()) << "seed " << seed << ", number " << i;
        }
    }
}

TEST(LibcRandom, UnseededDrawsAsSeedOne) {
    LibcRandom unseeded;
    std::srand(1);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(unseeded.next(), std::rand());
    }
}

}  // namespace
}  // namespace web
