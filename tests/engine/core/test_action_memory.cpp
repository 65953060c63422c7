// Where actions live: a crowd's actions one after another in the order they were made, also
// after earlier screens made and dropped actions of every size.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/actions.h"
#include "test_actions_support.h"

namespace ke {
namespace {

using action_tests::Stage;

// Runs an eased move on each of `sprites` nodes and gives the addresses of the moves.
std::vector<uintptr_t> crowdOfMoves(Stage& stage, int sprites) {
    std::vector<uintptr_t> addresses;
    for (int i = 0; i < sprites; ++i) {
        Action* move = act::moveBy(1, {1, 0});
        stage.add()->runAction(act::ease(Ease::kSineIn, move));
        addresses.push_back(reinterpret_cast<uintptr_t>(move));
    }
    return addresses;
}

TEST(ActionMemory, ACrowdMadeOnceEveryActionIsGoneIsLaidOutInTheOrderItIsMade) {
    if (!ActionMemory::isPooled()) {
        GTEST_SKIP() << "the sanitizer builds keep actions in the ordinary heap";
    }
    {
        // A screen that made, ended and dropped actions of several sizes in between.
        Stage stage;
        for (int i = 0; i < 40; ++i) {
            stage.add()->runAction(i % 2 ? act::delay(0.1f)
                                         : act::sequence({act::fadeIn(0.2f), act::hide()}));
        }
        stage.h.frames(10);
        crowdOfMoves(stage, 20);
        stage.h.frames(20);
    }
    Stage stage;
    const std::vector<uintptr_t> again = crowdOfMoves(stage, 20);
    for (size_t i = 1; i < again.size(); ++i) {
        // Each move follows the previous sprite's move and eased clock.
        EXPECT_EQ(again[i] - again[i - 1], again[1] - again[0]) << "sprite " << i;
        EXPECT_GT(again[i], again[i - 1]) << "sprite " << i;
    }
}

}  // namespace
}  // namespace ke
