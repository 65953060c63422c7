// Scene-graph costs a screen pays every frame or on every search.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"

namespace {

using ke::Node;

// A workbench-like tree of 500 nodes: 25 groups of a frame, a shadow and 18 more nodes, among
// them loose parts ("part_N") and their outlines ("part_N_dest"), some one level deeper.
Node* workbench(bool everyNameLooksLikeAPart) {
    Node* root = Node::create();
    int made = 1;
    int part = 0;
    for (int g = 0; made < 500; ++g) {
        Node* group = Node::create();
        group->setName("group_" + std::to_string(g));
        root->addChild(group);
        ++made;
        for (int i = 0; i < 19 && made < 500; ++i, ++made) {
            Node* node = Node::create();
            const bool isPart = everyNameLooksLikeAPart || i % 3 == 0;
            const std::string partName = "part_" + std::to_string(part++);
            node->setName(!isPart ? "bg_" + std::to_string(i) : i % 2 ? partName : partName + "_dest");
            Node* parent = group;
            if (i > 9) {
                parent = group->getChildren()[static_cast<size_t>(i - 10)];
            }
            parent->addChild(node);
        }
    }
    return root;
}

void searchParts(benchmark::State& state, bool everyNameLooksLikeAPart, bool freshPattern) {
    ke::testing::Harness h;
    Node* root = workbench(everyNameLooksLikeAPart);
    root->retain();
    // More patterns than the search keeps compiled, so that each search compiles its own; the
    // tails never match these names and cost what any expression of this size costs.
    std::vector<std::string> patterns;
    for (int k = 1; k <= (freshPattern ? 16 : 1); ++k) {
        patterns.push_back("//part_[[:alnum:]]+" + (freshPattern ? "x{0," + std::to_string(k) + "}" : ""));
    }
    std::vector<Node*> parts;
    size_t next = 0;
    for (auto _ : state) {
        parts.clear();
        root->findDescendants(patterns[next], [&](Node* node) {
            parts.push_back(node);
            return false;
        });
        next = (next + 1) % patterns.size();
        benchmark::DoNotOptimize(parts.data());
    }
    state.counters["found"] = static_cast<double>(parts.size());
    root->release();
}

void BM_PartSearchOver500Nodes(benchmark::State& state) {
    searchParts(state, false, false);
}
// The first search with a pattern also compiles it.
void BM_PartSearchOver500NodesNewPattern(benchmark::State& state) {
    searchParts(state, false, true);
}
// Worst case: every name starts like a part, so the expression runs on each of them.
void BM_PartSearchOver500PartLikeNames(benchmark::State& state) {
    searchParts(state, true, false);
}
BENCHMARK(BM_PartSearchOver500Nodes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartSearchOver500NodesNewPattern)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PartSearchOver500PartLikeNames)->Unit(benchmark::kMicrosecond);

class Drifter : public ke::Sprite {
  public:
    void update(float dt) override { setPositionX(getPositionX() + dt); }
};

class NullRenderer : public ke::Renderer {
  public:
    void beginFrame(const ke::Size&) override {}
    void endFrame() override {}
    void drawPicture(const ke::PictureDraw& draw) override { benchmark::DoNotOptimize(draw.world.tx); }
    void drawRect(const ke::Rect&, const ke::AffineTransform&, const ke::Color4B&) override {}
    void drawText(const ke::TextDraw&) override {}
    void pushClip(const ke::Rect&, const ke::AffineTransform&) override {}
    void popClip() override {}
};

ke::Scene* thousandSprites(ke::testing::Harness& h) {
    ke::Scene* scene = ke::Scene::create();
    ke::SpriteFrame* frame = ke::SpriteFrame::create("targets.png", {0, 0, 64, 64});
    for (int i = 0; i < 1000; ++i) {
        auto* sprite = new Drifter();
        sprite->initWithSpriteFrame(frame);
        sprite->autorelease();
        sprite->setPosition(static_cast<float>(i % 40) * 25, static_cast<float>(i / 40) * 30);
        scene->addChild(sprite, i % 3);
        sprite->scheduleUpdate();
    }
    h.run(scene);
    h.frames(1);
    return scene;
}

void BM_FrameOf1000UpdatedSprites(benchmark::State& state) {
    ke::testing::Harness h;
    thousandSprites(h);
    for (auto _ : state) {
        ke::Director::get().stepFrame();
    }
}
BENCHMARK(BM_FrameOf1000UpdatedSprites)->Unit(benchmark::kMicrosecond);

void BM_FrameAndDrawOf1000UpdatedSprites(benchmark::State& state) {
    ke::testing::Harness h;
    thousandSprites(h);
    NullRenderer renderer;
    for (auto _ : state) {
        ke::Director::get().stepFrame();
        ke::Director::get().render(renderer);
    }
}
BENCHMARK(BM_FrameAndDrawOf1000UpdatedSprites)->Unit(benchmark::kMicrosecond);

}  // namespace
