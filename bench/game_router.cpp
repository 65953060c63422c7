// The game's start-up pieces on the paths a player feels: building a fresh main menu when the
// router switches to it (it must fit in one 60 Hz frame), a button tap from press to report, and
// an effect through the sound switch.
#include <benchmark/benchmark.h>

#include "bench/game_bench_support.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/MainScene.h"
#include "game/widgets/TovikButton.h"
#include "game/widgets/TovikDelegator.h"

namespace {

using bench::Quiet;

void BM_SwitchToAFreshMainMenu(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    GamePresenter::getInstance()->switchScene(SceneId::kMainMenu);
    harness.frames(1);
    for (auto _ : state) {
        GamePresenter::getInstance()->switchScene(SceneId::kMainMenuFromSettings);
        harness.frames(1);  // the old menu is released at the end of the frame
    }
    const ke::Scene* running = ke::Director::get().getRunningScene();
    if (!running || running->getChildrenCount() == 0 ||
        !dynamic_cast<MainScene*>(running->getChildren().front())) {
        state.SkipWithError("no main menu was built");
    }
}
BENCHMARK(BM_SwitchToAFreshMainMenu)->Unit(benchmark::kMicrosecond);

struct Counter : TovikDelegator {
    void callback(int) override { ++taps; }
    int taps = 0;
};

void BM_ButtonTapFromPressToReport(benchmark::State& state) {
    Quiet quiet;
    ke::testing::Harness harness;
    ke::SpriteFrameCache::get().addSpriteFrame(ke::SpriteFrame::create("ui.png", {0, 0, 100, 50}),
                                               "ui/b.png");
    ke::Scene* scene = ke::Scene::create();
    Counter owner;
    TovikButton* button = TovikButton::create("ui/b.png", &owner);
    button->setPosition(100, 100);
    scene->addChild(button);
    harness.run(scene);
    harness.frames(1);
    for (auto _ : state) {
        harness.press({150, 125});
        harness.frames(6);
        harness.release({150, 125});
        harness.frames(7);
    }
    if (owner.taps != static_cast<int>(state.iterations())) {
        state.SkipWithError("a tap went unreported");
    }
}
BENCHMARK(BM_ButtonTapFromPressToReport)->Unit(benchmark::kMicrosecond);

void BM_EffectThroughTheSoundSwitch(benchmark::State& state) {
    Quiet quiet;
    TovikManager& game = *TovikManager::getInstance();
    for (auto _ : state) {
        game.playEffect("sound/sound01.mp3");
    }
}
BENCHMARK(BM_EffectThroughTheSoundSwitch);

}  // namespace
