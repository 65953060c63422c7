// One frame of actions for a crowd of sprites, each running an eased move, a scale and a fade in
// sequence. Reports the time of the action pass alone and the heap allocations it makes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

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

constexpr float kLongStep = 1e5f;

ke::Vec2 moveOf(int i) {
    return {100.0f + static_cast<float>(i % 7), 50};
}

ke::Vec2 startOf(int i) {
    return {static_cast<float>(i % 40) * 20, static_cast<float>(i / 40) * 20};
}

// Long steps: every measured frame is in the middle of the eased move.
ke::Action* longSequence(int i) {
    return ke::act::sequence({ke::act::ease(ke::Ease::kSineIn, ke::act::moveBy(kLongStep, moveOf(i))),
                              ke::act::scaleTo(kLongStep, 1.5f), ke::act::fadeTo(kLongStep, 40)});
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
        sprite->setPosition(startOf(i));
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

// The floor: the same crowd in its eased move, written by hand as a struct of arrays. Each frame
// does the arithmetic the engine's actions do for such a sprite (the sequence's clock, the slice
// handed to its first step, the eased time, the move), in the same types and order, so that both
// leave every sprite at the same position to the last bit; nothing else is kept or touched.
class FloorCrowd {
  public:
    explicit FloorCrowd(int sprites) {
        for (int i = 0; i < sprites; ++i) {
            const ke::Vec2 start = startOf(i), move = moveOf(i);
            startX_.push_back(start.x);
            startY_.push_back(start.y);
            moveX_.push_back(move.x);
            moveY_.push_back(move.y);
        }
        x_ = startX_;
        y_ = startY_;
        sequence_.assign(startX_.size(), 0);
        step_.assign(startX_.size(), 0);
        eased_.assign(startX_.size(), 0);
    }

    void frame(float dt) {
        const size_t n = x_.size();
        for (size_t i = 0; i < n; ++i) {
            sequence_[i] += dt;
            const double local = std::max(0.0, sequence_[i]);
            const double slice = std::max(0.0, local - step_[i]);
            step_[i] = std::max(step_[i], local);
            eased_[i] += static_cast<float>(slice);
            const float t = eased_[i] + 1e-6 >= kLongStep ? 1.0f : static_cast<float>(eased_[i] / kLongStep);
            const float e = t == 0.0f || t == 1.0f ? t : 1.0f - std::cos(t * static_cast<float>(M_PI) / 2);
            x_[i] = startX_[i] + moveX_[i] * e;
            y_[i] = startY_[i] + moveY_[i] * e;
        }
    }

    // The first sprite of the crowd whose position differs from the loop's, or -1.
    int firstDifference(const ke::Scene& scene) const {
        const auto& sprites = scene.getChildren();
        for (size_t i = 0; i < x_.size(); ++i) {
            const ke::Vec2& p = sprites[i]->getPosition();
            if (p.x != x_[i] || p.y != y_[i]) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    // Bytes one sprite's frame touches here: every array once; it writes the clocks and the
    // position.
    static constexpr size_t kBytesPerSprite = 4 * 6 + 8 * 3;
    static constexpr size_t kWrittenPerSprite = 4 * 2 + 8 * 3;

  private:
    std::vector<float> startX_, startY_, moveX_, moveY_, x_, y_;
    std::vector<double> sequence_, step_, eased_;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The bytes a frame touches for one sprite of a fresh crowd, counted from where the pools laid
// it out: its row of the action table, which holds the sprite's sequence and its current step
// (so the frame reads none of the sequence's objects in action memory), and its share of the
// lines the crowd's positions lie on. A move writes the node's position where the node keeps it,
// in a pool of positions side by side, and reads nothing else of the node (it is not retained).
// Of the row the frame writes only the half that holds the clocks.
struct TouchedBytes {
    double read = 0;
    double written = 0;
};
TouchedBytes bytesPerSprite(const ke::Scene& scene) {
    constexpr uintptr_t kLine = 64;
    const auto& sprites = scene.getChildren();
    if (sprites.empty()) {
        return {};
    }
    const auto lineOf = [](const void* p) { return reinterpret_cast<uintptr_t>(p) / kLine; };
    std::vector<uintptr_t> lines;
    for (const ke::Node* node : sprites) {
        const ke::Vec2& position = node->getPosition();
        for (uintptr_t line = lineOf(&position.x); line <= lineOf(&position.y); ++line) {
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    const double positions = static_cast<double>(lines.size() * kLine) / static_cast<double>(sprites.size());
    return {static_cast<double>(ke::ActionManager::kRowBytes) + positions,
            static_cast<double>(ke::ActionManager::kWrittenRowBytes) + positions};
}

using Clock = std::chrono::steady_clock;

double secondsOf(void (*frame)(void*), void* what, int frames) {
    const Clock::time_point start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        frame(what);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Rounds of a few frames each, the engine's and the loop's taken in turn, so that both see the
// machine in the same moment; enough frames a round that the clock's own cost is lost in them.
int framesPerRound(int sprites) {
    return std::max(1, 20000 / sprites);
}

// The engine's frame over the floor's for the same crowd (counter "over_floor", the median of
// the rounds' ratios; the budget is 2), both checked to leave every sprite in the same place.
void measureOverFloor(benchmark::State& state, bool usedHeap) {
    const int sprites = static_cast<int>(state.range(0));
    if (usedHeap) {
        useTheHeap(sprites);
    }
    ke::testing::Harness h;
    ke::Scene* scene = ke::Scene::create();
    h.run(scene);
    for (int i = 0; i < sprites; ++i) {
        ke::Sprite* sprite = ke::Sprite::create();
        sprite->setPosition(startOf(i));
        scene->addChild(sprite);
        sprite->runAction(longSequence(i));
    }
    ke::ActionManager& actions = ke::Director::get().getActionManager();
    FloorCrowd floor(sprites);
    const auto engineFrame = [](void* a) { static_cast<ke::ActionManager*>(a)->update(kFrame); };
    const auto floorFrame = [](void* f) { static_cast<FloorCrowd*>(f)->frame(kFrame); };
    const int frames = framesPerRound(sprites);
    std::vector<double> ratios;
    double engineSeconds = 0, floorSeconds = 0;
    for (auto _ : state) {
        const double engine = secondsOf(engineFrame, &actions, frames);
        const double loop = secondsOf(floorFrame, &floor, frames);
        engineSeconds += engine;
        floorSeconds += loop;
        ratios.push_back(engine / loop);
    }
    if (const int differs = floor.firstDifference(*scene); differs >= 0) {
        state.SkipWithError(("sprite " + std::to_string(differs) + " is not where the loop put it").c_str());
        return;
    }
    const double n =
        static_cast<double>(sprites) * static_cast<double>(frames) * static_cast<double>(ratios.size());
    state.counters["over_floor"] = median(ratios);
    state.counters["engine_ns"] = engineSeconds / n * 1e9;
    state.counters["floor_ns"] = floorSeconds / n * 1e9;
    if (!usedHeap) {
        const TouchedBytes bytes = bytesPerSprite(*scene);
        state.counters["bytes/sprite"] = bytes.read;
        state.counters["written/sprite"] = bytes.written;
        state.counters["floor_bytes"] = static_cast<double>(FloorCrowd::kBytesPerSprite);
        state.counters["floor_written"] = static_cast<double>(FloorCrowd::kWrittenPerSprite);
    }
}

void BM_ActionFrameOverFloor_FreshHeap(benchmark::State& state) {
    measureOverFloor(state, false);
}
BENCHMARK(BM_ActionFrameOverFloor_FreshHeap)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_ActionFrameOverFloor_UsedHeap(benchmark::State& state) {
    measureOverFloor(state, true);
}
BENCHMARK(BM_ActionFrameOverFloor_UsedHeap)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

// A crowd with an action table of its own, so that two crowds can live in one process and be
// measured in turn without either walking the other's rows.
class OwnCrowd {
  public:
    OwnCrowd(ke::Scene* scene, int sprites) {
        for (int i = 0; i < sprites; ++i) {
            ke::Sprite* sprite = ke::Sprite::create();
            sprite->setPosition(startOf(i));
            scene->addChild(sprite);
            actions_.addAction(longSequence(i), sprite, false);
        }
    }
    // Before its sprites go: they must not be found in a table that is gone.
    ~OwnCrowd() { actions_.removeAllActions(); }
    OwnCrowd(const OwnCrowd&) = delete;
    OwnCrowd& operator=(const OwnCrowd&) = delete;

    ke::ActionManager& actions() { return actions_; }

  private:
    ke::ActionManager actions_;
};

// How much dearer a sprite's share of a frame is among 100,000 sprites than among 100 (counter
// "flatness", the median of the rounds' ratios; the budget is 1.25): both crowds live in one
// process and are measured in alternating rounds, so a slow moment of the machine slows both.
void measureFlatness(benchmark::State& state, bool usedHeap) {
    constexpr int kSmall = 100, kLarge = 100000;
    if (usedHeap) {
        useTheHeap(kLarge);
    }
    ke::testing::Harness h;
    ke::Scene* scene = ke::Scene::create();
    h.run(scene);
    OwnCrowd small(scene, kSmall);
    OwnCrowd large(scene, kLarge);
    const auto frame = [](void* a) { static_cast<ke::ActionManager*>(a)->update(kFrame); };
    const int smallFrames = framesPerRound(kSmall), largeFrames = 2;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double smallShare = secondsOf(frame, &small.actions(), smallFrames) / (kSmall * smallFrames);
        const double largeShare = secondsOf(frame, &large.actions(), largeFrames) / (kLarge * largeFrames);
        ratios.push_back(largeShare / smallShare);
    }
    state.counters["flatness"] = median(ratios);
}

void BM_ActionFrameFlatness_FreshHeap(benchmark::State& state) {
    measureFlatness(state, false);
}
BENCHMARK(BM_ActionFrameFlatness_FreshHeap);

void BM_ActionFrameFlatness_UsedHeap(benchmark::State& state) {
    measureFlatness(state, true);
}
BENCHMARK(BM_ActionFrameFlatness_UsedHeap);

}  // namespace
