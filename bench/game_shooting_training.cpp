// Shooting training on the paths a player feels: opening the game from the chooser (it must fit in
// one 60 Hz frame), a frame of play with the range moving, points floating and shards fading, and
// a shot on a target from the touch to the targets that replace it.
#include <benchmark/benchmark.h>

#include "bench/game_bench_support.h"
#include "bench/mini_game_bench.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/SceneId.h"
#include "game/shooting_training/ShootingTraining.h"

namespace {

using bench::Quiet;

// A game in play: the tutorial already skipped, the countdown sat through.
MiniGameTwo* startPlaying(ke::testing::Harness& harness) {
    return bench::startPlaying<MiniGameTwo>(harness, "Tutorial_MG2", SceneId::kMiniGameTwo);
}

// A touch, as the player's finger gives it: down and up at one point.
void touchAt(const ke::Vec2& at) {
    ke::Director::get().getEventDispatcher().touchBegan(0, at);
    ke::Director::get().getEventDispatcher().touchEnded(0, at);
}

// Refills the magazine through the reload button when it is empty.
void reloadWhenEmpty(const ke::testing::Harness& harness, const MiniGameTwo* game) {
    if (game->getBullets() == 0) {
        touchAt(ke::testing::Harness::centreOf(harness.find("sprite_reload")));
    }
}

// The centre of the oldest shown target, where a shot scores 100.
bool aimAtOldest(const MiniGameTwo* game, ke::Vec2* at) {
    if (game->getShownTargets().empty()) {
        return false;
    }
    *at = ke::testing::Harness::centreOf(game->getShownTargets().front().get());
    return true;
}

void BM_OpenShootingTraining(benchmark::State& state) {
    bench::openGameRepeatedly<MiniGameTwo>(state, SceneId::kMiniGameTwo);
}
BENCHMARK(BM_OpenShootingTraining)->Unit(benchmark::kMicrosecond);

void BM_FrameOfPlay(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::loadSpriteSheet("UIPlist.plist");
    MiniGameTwo* game = startPlaying(harness);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        // Every fourth frame a hit, so that points float, shards fade and new targets come.
        if (++frame % 4 == 0) {
            reloadWhenEmpty(harness, game);
            ke::Vec2 at;
            if (aimAtOldest(game, &at)) {
                touchAt(at);
            }
        }
        harness.frames(1);
        if (game->getChildByTag(MiniGameTwo::kBoardTag)) {
            state.PauseTiming();
            game = startPlaying(harness);
            state.ResumeTiming();
            if (!game) {
                state.SkipWithError("the game did not start again");
                return;
            }
        }
    }
    state.counters["hits"] = static_cast<double>(game->getHits());
}
BENCHMARK(BM_FrameOfPlay)->Unit(benchmark::kMicrosecond);

void BM_ShotOnATargetToItsReplacements(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::loadSpriteSheet("UIPlist.plist");
    MiniGameTwo* game = startPlaying(harness);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        harness.frames(1);
        if (game->getChildByTag(MiniGameTwo::kBoardTag)) {
            game = startPlaying(harness);
        }
        ke::Vec2 at;
        const bool aimed = game && aimAtOldest(game, &at);
        if (game) {
            reloadWhenEmpty(harness, game);
        }
        state.ResumeTiming();
        if (aimed) {
            touchAt(at);
        }
    }
    if (!game || game->getHits() == 0) {
        state.SkipWithError("no target was hit");
    }
}
BENCHMARK(BM_ShotOnATargetToItsReplacements)->Unit(benchmark::kMicrosecond);

}  // namespace
