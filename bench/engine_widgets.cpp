// What the screens do to widgets every frame or every shot: a counter label re-measured with
// FreeType after each setString, and a finger dragging a list of catalogue entries.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The bullet counter's "%d/%d" after each shot.
void BM_LabelSetString(benchmark::State& state) {
    ke::Director::get().reset();
    ke::Label* label = ke::Label::create("10/10", kFont, 28);
    int shot = 0;
    for (auto _ : state) {
        label->setString(std::to_string(shot++ % 11) + "/10");
        benchmark::DoNotOptimize(label->getContentSize());
    }
    ke::Director::get().reset();
}
BENCHMARK(BM_LabelSetString);

// One drag step over a list of touch-enabled pictures: the dispatcher finds the held item, the
// list moves its content and reports the scroll.
void BM_ListViewDragStep(benchmark::State& state) {
    ke::Director& director = ke::Director::get();
    director.reset();
    ke::SpriteFrameCache::get().addSpriteFrame(ke::SpriteFrame::create("sheet.png", {0, 0, 300, 120}),
                                               "entry.png");
    ke::Scene* scene = ke::Scene::create();
    director.runWithScene(scene);
    ke::ListView* list = ke::ListView::create();
    list->setContentSize({300, 600});
    list->setItemSpacing(10);
    for (int i = 0; i < state.range(0); ++i) {
        ke::ImageView* entry = ke::ImageView::create("entry.png", ke::PictureSource::kFrame);
        entry->setTouchEnabled(true);
        list->pushBackCustomItem(entry);
    }
    int scrolls = 0;
    list->setScrollListener([&scrolls](ke::ListView*, const ke::Vec2&) { ++scrolls; });
    scene->addChild(list);
    director.stepFrame();

    ke::EventDispatcher& events = director.getEventDispatcher();
    events.touchBegan(0, {150, 300});
    events.touchMoved(0, {150, 320});
    float y = 320;
    float step = 1;
    for (auto _ : state) {
        y += step;
        if (y > 580 || y < 20) {
            step = -step;
        }
        events.touchMoved(0, {150, y});
    }
    events.touchEnded(0, {150, y});
    benchmark::DoNotOptimize(scrolls);
    director.reset();
}
BENCHMARK(BM_ListViewDragStep)->Arg(10)->Arg(100);

}  // namespace
