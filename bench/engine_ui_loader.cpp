// Scene-file loading and timeline stepping. Targets: a 300-node scene file with its timeline loads
// and builds in at most 1 ms; a timeline with 100 keyframe tracks steps in at most 10 us a frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/timeline.h"

namespace {

// The font every screen's text uses, named as the screens name it: found through the game's
// search paths.
const std::string kFont = "fonts/lintsec_.ttf";

// A screen-like file: panels of sprites, buttons, pictures, texts and markers, 300 nodes in all,
// and a timeline of 40 tracks over three animations.
std::string screenText() {
    std::string text = "<scene>\n<node name=\"root\" width=\"1024\" height=\"768\">\n";
    int nodes = 1;
    // The root counts as the first node and a full panel adds ten, itself and nine items. After 29
    // panels the count is 291, so the thirtieth, panel_29, stops at eight items.
    for (int panel = 0; nodes < 300; ++panel) {
        text += "  <node name=\"panel_" + std::to_string(panel) + "\" x=\"" + std::to_string(panel * 40) +
                "\" y=\"300\" anchor=\"0.5,0.5\" width=\"200\" height=\"100\">\n";
        ++nodes;
        for (int i = 0; i < 9 && nodes < 300; ++i, ++nodes) {
            const std::string name = "item_" + std::to_string(panel) + "_" + std::to_string(i);
            // The order of the tests matters: 1, 2 and 4 are taken first, then 0, 3 and 6 become
            // sprites, and 5, 7 and 8 fall through to plain nodes.
            if (i == 1) {
                text += "    <text name=\"" + name + "\" font=\"" + kFont + "\" size=\"24\" text=\"Panel " +
                        std::to_string(panel) + "\" color=\"#ffe080\"/>\n";
            } else if (i == 2) {
                text += "    <button name=\"" + name +
                        "\" normal=\"ui/icon_0.png\" pressed=\"ui/icon_1.png\"/>\n";
            } else if (i == 4) {
                text += "    <image name=\"" + name + "\" frame=\"ui/icon_4.png\" touch=\"true\"/>\n";
            } else if (i % 3 == 0) {
                text += "    <sprite name=\"" + name + "\" frame=\"ui/icon_" + std::to_string(i) +
                        ".png\" x=\"10\" y=\"20\" scale=\"0.8\" opacity=\"200\" z=\"2\"/>\n";
            } else {
                text += "    <node name=\"" + name + "\" x=\"" + std::to_string(i * 12) +
                        "\" y=\"5\" rotation=\"15\" visible=\"true\" tag=\"" + std::to_string(i) + "\"/>\n";
            }
        }
        text += "  </node>\n";
    }
    text += "</node>\n<timeline>\n";
    text += "  <animation name=\"entering\" start=\"0\" end=\"30\"/>\n";
    text += "  <animation name=\"leaving\" start=\"30\" end=\"60\"/>\n";
    text += "  <animation name=\"idle\" start=\"60\" end=\"120\"/>\n";
    for (int t = 0; t < 40; ++t) {
        // The remainder keeps the names within the 30 panels made above. Tracks 0 to 29 move one
        // panel each; tracks 30 to 39 come round to panel_0 to panel_9, which so carry a position
        // and an opacity track.
        const std::string node = "panel_" + std::to_string(t % 30);
        const char* property = t < 30 ? "position" : "opacity";
        text += "  <track node=\"" + node + "\" property=\"" + property + "\">\n";
        // Five keys a track, at 0, 30, 60, 90 and 120, so each animation begins and ends on a key.
        // The opacity values, twice the frame, reach 240 and stay within a byte.
        for (int k = 0; k <= 120; k += 30) {
            if (t < 30) {
                text += "    <key frame=\"" + std::to_string(k) + "\" x=\"" + std::to_string(k * 2) +
                        "\" y=\"300\"/>\n";
            } else {
                text += "    <key frame=\"" + std::to_string(k) + "\" value=\"" + std::to_string(k * 2) +
                        "\"/>\n";
            }
        }
        text += "  </track>\n";
    }
    text += "</timeline>\n</scene>\n";
    return text;
}

void BM_LoadScene300NodesWithTimeline(benchmark::State& state) {
    ke::Director::get().reset();
    // The search paths belong to the whole process; they are kept here and put back at the end, so
    // that other benchmarks find them unchanged.
    const std::vector<std::string> searchPaths = ke::Files::get().getSearchPaths();
    ke::Files::get().addSearchPath("res");
    ke::Files::get().addSearchPath("res/ui");
    for (int i = 0; i < 9; ++i) {
        // Registered under the names the scene text asks for. It uses icons 0, 1, 3, 4 and 6, all
        // among the nine added here.
        ke::SpriteFrameCache::get().addSpriteFrame(ke::SpriteFrame::create("ui.png", {0, 0, 32, 32}),
                                                   "ui/icon_" + std::to_string(i) + ".png");
    }
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "ke_bench_screen.csb";
    std::ofstream(path) << screenText();
    // Set up just before the loop, so that it gathers what loading logs; one line in it is enough
    // to fail the benchmark below.
    ke::LogCapture quiet;
    for (auto _ : state) {
        ke::Node* root = ke::SceneFile::createNode(path.string());
        ke::Timeline* timeline = ke::SceneFile::createTimeline(path.string());
        root->runAction(timeline);
        benchmark::DoNotOptimize(root);
        // Drained on every pass, so that the autoreleased objects of one load do not pile up under
        // the next. The measured time therefore includes this clearing away.
        ke::AutoreleasePool::get().drain();
    }
    if (!quiet.lines().empty()) {
        state.SkipWithError(quiet.lines()[0].c_str());
    }
    std::filesystem::remove(path);
    ke::Files::get().setSearchPaths(searchPaths);
    ke::Director::get().reset();
    // After the reset, so that objects it leaves to the pool go as well.
    ke::AutoreleasePool::get().drain();
}
BENCHMARK(BM_LoadScene300NodesWithTimeline)->Unit(benchmark::kMicrosecond);

void BM_StepTimeline100Tracks(benchmark::State& state) {
    ke::Director::get().reset();
    // Held by references of our own, so that the tree and the timeline last through the loop
    // whatever happens to the autorelease pool.
    ke::RefPtr<ke::Node> root = ke::Node::create();
    ke::RefPtr<ke::Timeline> timeline = ke::Timeline::create();
    timeline->addAnimation("loop", 0, 120);
    for (int i = 0; i < 100; ++i) {
        const std::string name = "n" + std::to_string(i);
        ke::Node* node = ke::Node::create();
        node->setName(name);
        root->addChild(node);
        // Seven keys for each node, the first and last on the ends of the looped range. Each node
        // gets one kind of track by i % 4, 25 of each kind. Node 5 at frame 40, for example, has v
        // = 45 and a scale of 1.45 across and 1 down. Opacity ends at 240, so the cast loses
        // nothing.
        for (int k = 0; k <= 120; k += 20) {
            const float v = static_cast<float>(k + i);
            switch (i % 4) {
                case 0:
                    timeline->addPositionKey(name, k, {v, -v});
                    break;
                case 1:
                    timeline->addScaleKey(name, k, 1 + v / 100, 1);
                    break;
                case 2:
                    timeline->addRotationKey(name, k, v);
                    break;
                default:
                    timeline->addOpacityKey(name, k, static_cast<uint8_t>(k * 2));
                    break;
            }
        }
    }
    // Started by hand instead of through runAction, so that the loop's own calls to step are what
    // drives it and the director's frame is not in the time.
    timeline->startWithTarget(root.get());
    // Looping, so that there is still something to step however many iterations the benchmark
    // picks.
    timeline->play("loop", true);
    for (auto _ : state) {
        timeline->step(1.0f / 60.0f);
    }
    benchmark::DoNotOptimize(root->getChildren()[0]->getPosition());
    // Both references are dropped here and not at the closing brace, so that they no longer hold
    // the objects when the director is reset and the pool drained.
    timeline.reset();
    root.reset();
    ke::Director::get().reset();
    ke::AutoreleasePool::get().drain();
}
BENCHMARK(BM_StepTimeline100Tracks)->Unit(benchmark::kMicrosecond);

}  // namespace
