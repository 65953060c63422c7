// The sniper game on the paths a player feels: opening it from the chooser (it must fit in a
// 60 Hz frame with room to spare), and a frame of play in the scope with the panorama pressed
// against its edge, so that the clamp has work to do, and a direction arrow fading on screen.
#include <benchmark/benchmark.h>

#include "bench/mini_game_bench.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/widgets.h"
#include "game/shell/SceneId.h"
#include "game/sniper/Sniper.h"

namespace {

using bench::Quiet;

// A game in play with the scope on.
MiniGameFive* startPlaying(ke::testing::Harness& harness) {
    MiniGameFive* game = bench::startPlaying<MiniGameFive>(harness, "Tutorial_MG5", SceneId::kMiniGameFive);
    if (game) {
        game->aimBtnCall(nullptr);
    }
    return game;
}

bool arrowShowing(const MiniGameFive* game) {
    const ke::SpriteFrame* arrow =
        ke::SpriteFrameCache::get().getSpriteFrameByName("minigames/mg5_dir_arrow.png");
    for (const ke::Node* child : game->getChildren()) {
        const auto* sprite = dynamic_cast<const ke::Sprite*>(child);
        if (sprite && sprite->getSpriteFrame() == arrow) {
            return true;
        }
    }
    return false;
}

void BM_OpenSniperGame(benchmark::State& state) {
    bench::openGameRepeatedly<MiniGameFive>(state, SceneId::kMiniGameFive);
}
BENCHMARK(BM_OpenSniperGame)->Unit(benchmark::kMicrosecond);

void BM_FrameInTheScopeAtTheEdgeWithAnArrow(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::loadSpriteSheet("UIPlist.plist");
    MiniGameFive* game = startPlaying(harness);
    if (!game) {
        state.SkipWithError("the game did not start");
        return;
    }
    int clamped = 0;
    for (auto _ : state) {
        // The finger pushes the view past the panorama's left edge; the frame pulls it back.
        ke::ImageView* panorama = game->getPanorama();
        panorama->setPosition(panorama->getPosition() + ke::Vec2(400, 0));
        if (!arrowShowing(game)) {
            game->showDirArrowAction(MiniGameFive::kArrowLeft);
        }
        harness.frames(1);
        clamped += panorama->getBoundingBox().getMinX() <= 0 ? 1 : 0;
        if (game->isOver()) {
            state.PauseTiming();
            game = startPlaying(harness);
            state.ResumeTiming();
            if (!game) {
                state.SkipWithError("the game did not start again");
                return;
            }
        }
    }
    if (!game->isScopeOn() || clamped == 0) {
        state.SkipWithError("the frame was not played in the scope at the edge");
        return;
    }
    state.counters["clamped"] = static_cast<double>(clamped) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameInTheScopeAtTheEdgeWithAnArrow)->Unit(benchmark::kMicrosecond);

}  // namespace
