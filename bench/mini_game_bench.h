#pragma once
// What the mini-game benchmarks share: a game put in play the way the chooser opens it (its
// tutorial skipped once, its countdown sat through, as the tests' support library does it), and
// opening it from the router over and over.
#include <benchmark/benchmark.h>

#include "bench/game_bench_support.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "tests/support/game_test_support.h"

namespace bench {

// The game of scene id sceneId in play, opened as the chooser opens it; null when its countdown
// did not end within 5 s.
template <class Game>
Game* startPlaying(ke::testing::Harness& harness, const char* tutorialKey, SceneId sceneId) {
    TovikManager::getInstance()->setBoolForKey(tutorialKey, true);
    GamePresenter::getInstance()->switchScene(sceneId);
    harness.frames(1);
    return gametest::sitThroughCountdown<Game>(harness);
}

// Each iteration asks the router for the game afresh; the old one is released at the end of the
// frame, as when the player comes back to it from the chooser.
template <class Game>
void openGameRepeatedly(benchmark::State& state, SceneId sceneId) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::loadSpriteSheet("UIPlist.plist");
    for (auto _ : state) {
        GamePresenter::getInstance()->switchScene(sceneId);
        harness.frames(1);
    }
    if (!gametest::screen<Game>()) {
        state.SkipWithError("the router built no game");
    }
}

}  // namespace bench
