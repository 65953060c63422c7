#pragma once
// What the mini-game benchmarks share: the game the running scene holds, a game put in play the
// way the chooser opens it (its tutorial skipped once, its countdown sat through), and opening it
// from the router over and over.
#include <benchmark/benchmark.h>

#include "bench/game_bench_support.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"

namespace bench {

// The running scene's game of type Game, or null.
template <class Game>
Game* runningGame() {
    ke::Scene* scene = ke::Director::get().getRunningScene();
    if (!scene || scene->getChildrenCount() == 0) {
        return nullptr;
    }
    return dynamic_cast<Game*>(scene->getChildren().front());
}

// The game of scene id sceneId in play; null when its countdown did not end within 5 s.
template <class Game>
Game* startPlaying(ke::testing::Harness& harness, const char* tutorialKey, int sceneId) {
    TovikManager::getInstance()->setBoolForKey(tutorialKey, true);
    GamePresenter::getInstance()->switchScene(sceneId);
    harness.frames(1);
    for (int frame = 0; frame < 300; ++frame) {
        Game* game = runningGame<Game>();
        if (game && !game->getChildByTag(Game::kCountdownTag)) {
            return game;
        }
        harness.frames(1);
    }
    return nullptr;
}

// Each iteration asks the router for the game afresh; the old one is released at the end of the
// frame, as when the player comes back to it from the chooser.
template <class Game>
void openGameRepeatedly(benchmark::State& state, int sceneId) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::loadSpriteSheet("UIPlist.plist");
    for (auto _ : state) {
        GamePresenter::getInstance()->switchScene(sceneId);
        harness.frames(1);
    }
    if (!runningGame<Game>()) {
        state.SkipWithError("the router built no game");
    }
}

}  // namespace bench
