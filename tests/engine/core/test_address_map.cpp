// The flat address map behind the action manager's "which node runs this action": adds, finds
// and removals among colliding addresses, in every order, against a plain map.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "engine/core/address_map.h"

namespace ke {
namespace {

const void* address(uint64_t n) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(n));
}

TEST(AddressMap, AgreesWithAPlainMapThroughAddsAndScatteredRemovals) {
    // Addresses close together (as objects made one after another) and far apart (as a used heap).
    for (const uint64_t spread : {8ull, 72ull, 1ull << 20}) {
        std::mt19937_64 random(spread);
        AddressMap<int> map;
        std::map<const void*, int> expected;
        std::vector<const void*> keys;
        for (int round = 0; round < 20000; ++round) {
            const bool add = keys.empty() || random() % 3 != 0;
            if (add) {
                const void* key = address(0x10000 + (random() % 50000) * spread);
                if (expected.count(key)) {
                    continue;
                }
                map.insert(key, round);
                expected[key] = round;
                keys.push_back(key);
            } else {
                const size_t at = random() % keys.size();
                map.erase(keys[at]);
                expected.erase(keys[at]);
                keys[at] = keys.back();
                keys.pop_back();
            }
        }
        ASSERT_EQ(map.size(), expected.size()) << "spread " << spread;
        for (const auto& [key, value] : expected) {
            const int* found = map.find(key);
            ASSERT_NE(found, nullptr) << "spread " << spread;
            EXPECT_EQ(*found, value);
        }
        // Removed and never-added addresses are not found; removing them is nothing.
        for (uint64_t n = 0; n < 50000; n += 7) {
            const void* key = address(0x10000 + n * spread);
            if (!expected.count(key)) {
                EXPECT_EQ(map.find(key), nullptr);
                map.erase(key);
            }
        }
        EXPECT_EQ(map.size(), expected.size());
        EXPECT_EQ(map.find(nullptr), nullptr);
    }
}

}  // namespace
}  // namespace ke
