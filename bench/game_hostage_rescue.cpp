// Hostage rescue on the paths a player feels: opening the game from the chooser (it must fit in
// one 60 Hz frame), a frame of play with the stage full of targets, fading hostages, dying enemies
// and the draining chain bar, and a tap on an enemy from the touch to the new targets it brings.
#include <benchmark/benchmark.h>

#include "bench/game_bench_support.h"
#include "bench/mini_game_bench.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "game/hostage_rescue/HostageRescue.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/SceneId.h"

namespace {

using bench::Quiet;

// A game in play: the tutorial already skipped, the countdown sat through.
MiniGameOne* startPlaying(ke::testing::Harness& harness) {
    return bench::startPlaying<MiniGameOne>(harness, "Tutorial_MG1", SceneId::kMiniGameOne);
}

// The centre of the newest enemy, where a tap hits it.
bool aimAtEnemy(const MiniGameOne* game, ke::Vec2* at) {
    for (auto it = game->getTargets().rbegin(); it != game->getTargets().rend(); ++it) {
        if ((*it)->getTag() == MiniGameOne::kEnemyTag) {
            *at = ke::testing::Harness::centreOf(it->get());
            return true;
        }
    }
    return false;
}

void BM_OpenHostageRescue(benchmark::State& state) {
    bench::openGameRepeatedly<MiniGameOne>(state, SceneId::kMiniGameOne);
}
BENCHMARK(BM_OpenHostageRescue)->Unit(benchmark::kMicrosecond);

void BM_FrameOfPlayOnAFullStage(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::loadSpriteSheet("UIPlist.plist");
    MiniGameOne* game = startPlaying(harness);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // Every fourth frame a shot, so that kills keep the stage full and the chain bar draining.
        if (++frame % 4 == 0) {
            ke::Vec2 at;
            if (game->getBullets() == 0) {
                game->onReloadedBullet();
            }
            if (aimAtEnemy(game, &at)) {
                ke::Director::get().getEventDispatcher().touchBegan(0, at);
                ke::Director::get().getEventDispatcher().touchEnded(0, at);
            }
        }
        harness.frames(1);
        if (game->getChildByTag(MiniGameOne::kBoardTag)) {
            state.PauseTiming();
            game = startPlaying(harness);
            state.ResumeTiming();
            if (!game) {
                state.SkipWithError("the game did not start again");
                return;
            }
        }
    }
    state.counters["targets"] = static_cast<double>(game->getTargets().size());
}
BENCHMARK(BM_FrameOfPlayOnAFullStage)->Unit(benchmark::kMicrosecond);

void BM_TapOnAnEnemy(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::loadSpriteSheet("UIPlist.plist");
    MiniGameOne* game = startPlaying(harness);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    ke::EventDispatcher& touches = ke::Director::get().getEventDispatcher();
    for (auto _ : state) {
        state.PauseTiming();
        harness.frames(1);
        if (game->getChildByTag(MiniGameOne::kBoardTag)) {
            game = startPlaying(harness);
        }
        ke::Vec2 at;
        const bool aimed = game && aimAtEnemy(game, &at);
        if (game && game->getBullets() == 0) {
            game->onReloadedBullet();
        }
        state.ResumeTiming();
        if (!aimed) {
            continue;
        }
        touches.touchBegan(0, at);
        touches.touchEnded(0, at);
    }
    if (!game || game->getKills() == 0) {
        state.SkipWithError("no enemy was shot");
    }
}
BENCHMARK(BM_TapOnAnEnemy)->Unit(benchmark::kMicrosecond);

}  // namespace
