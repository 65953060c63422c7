// The defence game on the paths a player feels: opening the game from the chooser, and a frame of
// play with eight enemies walking up or attacking while a finger holds the trigger down.
#include <benchmark/benchmark.h>

#include "bench/game_bench_support.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "game/defence/Defence.h"
#include "game/defence/DefenceEnemy.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"

namespace {

using bench::Quiet;

constexpr int kEnemies = 8;

MiniGameFour* runningGame() {
    ke::Scene* scene = ke::Director::get().getRunningScene();
    if (!scene || scene->getChildrenCount() == 0) {
        return nullptr;
    }
    return dynamic_cast<MiniGameFour*>(scene->getChildren().front());
}

// A game in play: the tutorial already skipped, the countdown sat through.
MiniGameFour* startPlaying(ke::testing::Harness& harness) {
    TovikManager::getInstance()->setBoolForKey("Tutorial_MG4", true);
    GamePresenter::getInstance()->switchScene(SceneId::kMiniGameFour);
    harness.frames(1);
    for (int frame = 0; frame < 300; ++frame) {
        MiniGameFour* game = runningGame();
        if (game && !game->getChildByTag(MiniGameFour::kCountdownTag)) {
            return game;
        }
        harness.frames(1);
    }
    return nullptr;
}

// Tops the stage up to eight enemies spread across the middle, every other one close enough to
// attack at once and the others walking up from afar.
void fillStage(MiniGameFour* game) {
    auto& enemies = MiniGameFour::_target;
    while (static_cast<int>(enemies.size()) < kEnemies) {
        const int n = static_cast<int>(enemies.size());
        MiniGameFourEnemy* enemy = MiniGameFourEnemy::create({200.0f + 90.0f * static_cast<float>(n), 354});
        enemy->setScale(n % 2 == 0 ? 1.99f : 0.3f);
        game->addChild(enemy, -n);
        enemies.emplace_back(enemy);
    }
}

void BM_OpenDefence(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::loadSpriteSheet("UIPlist.plist");
    for (auto _ : state) {
        GamePresenter::getInstance()->switchScene(SceneId::kMiniGameFour);
        harness.frames(1);  // the old game is released at the end of the frame
    }
    if (!runningGame()) {
        state.SkipWithError("no defence game was built");
    }
}
BENCHMARK(BM_OpenDefence)->Unit(benchmark::kMicrosecond);

void BM_FrameOfPlayWithEightEnemiesAndTheTriggerHeld(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::loadSpriteSheet("UIPlist.plist");
    MiniGameFour* game = startPlaying(harness);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    ke::EventDispatcher& touches = ke::Director::get().getEventDispatcher();
    // The finger on the middle of the row of enemies, swept across it.
    float sweep = 0;
    int kills = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (game->getIsGameOver()) {
            kills += game->getKills();
            touches.touchEnded(0, {});
            game = startPlaying(harness);
            if (!game) {
                state.SkipWithError("the game did not start again");
                return;
            }
        }
        fillStage(game);
        if (game->getBulletsLeft() <= 0) {
            touches.touchEnded(0, {});
            game->reloadBullet(nullptr);
            game->reloadBulletEndCall();
        }
        if (!game->getIsFiring()) {
            touches.touchBegan(0, {200 + sweep, 380});
        }
        sweep = sweep >= 630 ? 0 : sweep + 3;
        touches.touchMoved(0, {200 + sweep, 380});
        state.ResumeTiming();
        harness.frames(1);
    }
    touches.touchEnded(0, {});
    state.counters["enemies"] = static_cast<double>(MiniGameFour::_target.size());
    state.counters["kills"] = static_cast<double>(kills + (game ? game->getKills() : 0));
}
BENCHMARK(BM_FrameOfPlayWithEightEnemiesAndTheTriggerHeld)->Unit(benchmark::kMicrosecond);

}  // namespace
