// One tap through a screen full of touchable nodes: the dispatcher walks the running scene on every
// touch, so this is what each tap costs on a busy screen.
#include <benchmark/benchmark.h>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace {

constexpr int kListeners = 200;

// kListeners nodes in a shallow tree (rows of buttons under panels), each with a listener that
// declines, except one that claims without swallowing: every listener is asked and the end goes to one.
void BM_TapThroughSceneGraphListeners(benchmark::State& state) {
    ke::Director& director = ke::Director::get();
    director.reset();
    ke::EventDispatcher& events = director.getEventDispatcher();
    ke::Scene* scene = ke::Scene::create();
    director.runWithScene(scene);

    int claims = 0;
    ke::Node* panel = nullptr;
    for (int i = 0; i < kListeners; ++i) {
        if (i % 10 == 0) {
            panel = ke::Node::create();
            scene->addChild(panel, i % 3 - 1);
        }
        ke::Node* button = ke::Node::create();
        panel->addChild(button, i % 5 - 2);
        ke::TouchListener* listener = ke::TouchListener::create();
        const bool claim = i == 0;
        listener->onTouchBegan = [claim](ke::Touch*) { return claim; };
        listener->onTouchEnded = [&claims](ke::Touch*) { ++claims; };
        events.addTouchListenerWithSceneGraphPriority(listener, button);
    }
    director.stepFrame();

    for (auto _ : state) {
        events.touchBegan(0, {100, 100});
        events.touchEnded(0, {100, 100});
    }
    benchmark::DoNotOptimize(claims);
    if (claims != static_cast<int>(state.iterations()))
        state.SkipWithError("the claimer missed its ends");
    director.reset();
}
BENCHMARK(BM_TapThroughSceneGraphListeners)->Unit(benchmark::kMicrosecond);

}  // namespace
