// One frame of actions for a crowd of sprites, each running an eased move, a scale and a fade in
// sequence. Reports the time of the action pass alone and the heap allocations it makes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/action.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// Counts every heap allocation, to show that a frame of actions makes none. (GCC sees malloc and
// free through the replaced operators and warns of a mismatch that is not one.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr int kSprites = 1000;
constexpr float kFrame = 1.0f / 60;

// Long steps: every measured frame is in the middle of the eased move.
ke::Action* longSequence(int i) {
    const float d = 1e5f;
    return ke::act::sequence({ke::act::ease(ke::Ease::kSineIn, ke::act::moveBy(d, {100.0f + i % 7, 50})),
                              ke::act::scaleTo(d, 1.5f), ke::act::fadeTo(d, 40)});
}

// Short steps for ever: frames also cross from step to step and from pass to pass.
ke::Action* loopingSequence(int i) {
    return ke::act::repeatForever(
        ke::act::sequence({ke::act::ease(ke::Ease::kBackOut, ke::act::moveBy(0.5f, {10.0f + i % 7, 5})),
                           ke::act::scaleBy(0.25f, 1.1f), ke::act::fadeTo(0.25f, 40)}));
}

// A few short actions that end soon, and a second action on some sprites: what a busy screen
// leaves behind in the heap.
ke::Action* mixedActions(int i) {
    if (i % 3 == 0) {
        return ke::act::spawn(
            {ke::act::rotateBy(0.2f, 30), ke::act::delay(0.1f * static_cast<float>(i % 5))});
    }
    return ke::act::sequence({ke::act::moveTo(0.3f, {1, 2}), ke::act::call([] {}), ke::act::fadeIn(0.1f)});
}

ke::Scene* buildCrowd(ke::testing::Harness& h, int sprites, ke::Action* (*make)(int)) {
    ke::Scene* scene = ke::Scene::create();
    h.run(scene);
    for (int i = 0; i < sprites; ++i) {
        ke::Sprite* sprite = ke::Sprite::create();
        sprite->setPosition(static_cast<float>(i % 40) * 20, static_cast<float>(i / 40) * 20);
        scene->addChild(sprite);
        sprite->runAction(make(i));
        if (make == mixedActions && i % 4 == 0) {
            sprite->runAction(ke::act::blink(0.5f, 2));
        }
    }
    return scene;
}

// Builds, plays and tears down crowds of other sizes and other actions, so that the measured
// crowd is made from a heap that screens have used before, as in a game that has been played.
void useTheHeap(int sprites) {
    for (const int size : {sprites * 3, sprites / 2 + 1, sprites * 7 / 4, sprites / 3 + 1}) {
        ke::testing::Harness h;
        buildCrowd(h, size, mixedActions);
        h.frames(10);  // some actions end, their sprites lose them
        buildCrowd(h, size / 2 + 1, loopingSequence);
        h.frames(2);
    }
}

void measureCrowd(benchmark::State& state, int sprites, ke::Action* (*make)(int)) {
    ke::testing::Harness h;
    buildCrowd(h, sprites, make);
    h.frames(2);
    ke::ActionManager& actions = ke::Director::get().getActionManager();
    const long before = allocations.load();
    for (auto _ : state) {
        actions.update(kFrame);
    }
    state.counters["allocs/frame"] = benchmark::Counter(static_cast<double>(allocations.load() - before) /
                                                        static_cast<double>(state.iterations()));
    state.counters["sprites"] = sprites;
    // Seconds of one frame per sprite.
    state.counters["per_sprite"] =
        benchmark::Counter(static_cast<double>(sprites),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ActionFrame_1000Sprites_EasedMoveScaleFade(benchmark::State& state) {
    measureCrowd(state, kSprites, longSequence);
}
BENCHMARK(BM_ActionFrame_1000Sprites_EasedMoveScaleFade)->Unit(benchmark::kMicrosecond);

void BM_ActionFrame_1000Sprites_ShortStepsForEver(benchmark::State& state) {
    measureCrowd(state, kSprites, loopingSequence);
}
BENCHMARK(BM_ActionFrame_1000Sprites_ShortStepsForEver)->Unit(benchmark::kMicrosecond);

// The cost per sprite from a hundred to a hundred thousand sprites: it should stay flat.
void BM_ActionFramePerSprite_FreshHeap(benchmark::State& state) {
    measureCrowd(state, static_cast<int>(state.range(0)), longSequence);
}
BENCHMARK(BM_ActionFramePerSprite_FreshHeap)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_ActionFramePerSprite_UsedHeap(benchmark::State& state) {
    useTheHeap(static_cast<int>(state.range(0)));
    measureCrowd(state, static_cast<int>(state.range(0)), longSequence);
}
BENCHMARK(BM_ActionFramePerSprite_UsedHeap)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// Stopping one sprite's action and running it again, in a crowd of 1,000 or 10,000 animated
// sprites: it costs what that sprite's actions cost, whatever the size of the crowd.
void BM_StopOneActionInACrowd(benchmark::State& state) {
    const int sprites = static_cast<int>(state.range(0));
    ke::testing::Harness h;
    ke::Scene* scene = buildCrowd(h, sprites, longSequence);
    h.frames(2);
    ke::Node* sprite = scene->getChildren()[static_cast<size_t>(sprites / 2)];
    ke::RefPtr<ke::Action> action = ke::act::moveBy(1e5f, {1, 1});
    for (auto _ : state) {
        sprite->runAction(action.get());
        sprite->stopAction(action.get());
    }
}
BENCHMARK(BM_StopOneActionInACrowd)->Arg(1000)->Arg(10000)->Unit(benchmark::kNanosecond);

}  // namespace
