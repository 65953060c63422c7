// The workbench from the router's id 102 to the end window: the walk through the preview and the
// shipped steps, the analytics rows, the stored flag and counter, which window opens and what its
// buttons do, the back button at any moment, the banner, and the layout on every frame shape.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/sprite.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/MainScene.h"
#include "game/shell/SceneId.h"
#include "game/widgets/ConfirmNode.h"
#include "tests/game/assembly/assembly_fixture.h"

using ::testing::ElementsAre;

namespace {

constexpr const char* kCompletedKey = "IS_ASSEMBLE_COMPLETED";
constexpr const char* kCounterKey = "KEY_GAME_COUNTER";
constexpr const char* kRatedKey = "IS_RATED";
// The preview ends 2.65 + 0.03 * 7 + 0.2 + 0.5 + 1.0 s after the entrance with the shipped seven pieces.
constexpr double kPreviewSeconds = 4.6;

class WorkbenchTest : public AssemblyFixture {
  protected:
    // Opens the workbench as the menu's equip button does, through the router.
    AssembleScene* open() {
        TovikManager::getInstance()->init();
        host.clear();  // the launch's own requests
        harness.run(MainScene::createScene());
        harness.frames(1);
        GamePresenter::getInstance()->switchScene(SceneId::kAssembly);
        return workbench();
    }

    static AssembleScene* workbench() { return gametest::screen<AssembleScene>(); }

    AssembleLayer* step() const {
        AssembleScene* scene = workbench();
        return scene ? dynamic_cast<AssembleLayer*>(scene->getCurrentLayer()) : nullptr;
    }

    // Waits out the preview and plays every step; false when a step did not come.
    bool playThrough() {
        harness.seconds(kPreviewSeconds);
        for (int k = 1; k <= 3; ++k) {
            AssembleLayer* current = step();
            if (!current) {
                ADD_FAILURE() << "no step " << k;
                return false;
            }
            harness.seconds(0.6);  // "entering" brings the parts into the tray
            solve(current);
            harness.seconds(2);
        }
        return true;
    }

    std::vector<std::string> assembleRows() const { return hostCalls("host analytics ASSEMBLE"); }
};

TEST_F(WorkbenchTest, EquipLeadsThroughThePreviewAndEveryStepToTheEndWindow) {
    AssembleScene* scene = open();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(harness.log().contains("presenting .... [102]"));
    ASSERT_NE(dynamic_cast<AssemblePreviewLayer*>(scene->getCurrentLayer()), nullptr);
    ASSERT_TRUE(playThrough());

    EXPECT_THAT(assembleRows(),
                ElementsAre("host analytics ASSEMBLE ASSEMBLEBEGIN \"assemble/assemble_preview.csb\" 0",
                            "host analytics ASSEMBLE ASSEMBLESTEP \"assemble/assemble_step_1.csb\" 1",
                            "host analytics ASSEMBLE ASSEMBLESTEP \"assemble/assemble_step_2.csb\" 2",
                            "host analytics ASSEMBLE ASSEMBLESTEP \"assemble/assemble_step_3.csb\" 3",
                            "host analytics ASSEMBLE ASSEMBLEEND \"END\" 0"));
    EXPECT_EQ(hostCalls("host showBannerAd").size(), 3u);
    EXPECT_EQ(hostCalls("host showInsertAd").size(), 1u);
    EXPECT_TRUE(TovikManager::getInstance()->getBoolForKey(kCompletedKey));
    EXPECT_EQ(TovikManager::getInstance()->getGameCounter(), 1);
    // A fresh player is asked for a rating; the last step stays behind the window.
    EXPECT_NE(scene->getChildByTag(AssembleScene::kRateWindowTag), nullptr);
    EXPECT_NE(step(), nullptr);
    EXPECT_EQ(countEffect("sound/sound22.wav"), 7) << "one fit for each of the rifle's seven parts";
}

// A node's box on the screen.
ke::Rect worldBox(const ke::Node* node) {
    const ke::Vec2 corner = node->convertToWorldSpace(ke::Vec2(0, 0));
    const ke::Vec2 far =
        node->convertToWorldSpace(ke::Vec2(node->getContentSize().width, node->getContentSize().height));
    return ke::Rect(corner.x, corner.y, far.x - corner.x, far.y - corner.y);
}

bool inside(const ke::Rect& inner, const ke::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - 1e-3f && inner.getMaxX() <= outer.getMaxX() + 1e-3f &&
           inner.getMinY() >= outer.getMinY() - 1e-3f && inner.getMaxY() <= outer.getMaxY() + 1e-3f;
}

// Counts, on the workbench, the step layers and previews it holds and the "STEP DONE" banners
// that show.
struct OnTheBench {
    int layers = 0;
    int banners = 0;
};
OnTheBench onTheBench(const AssembleScene* scene) {
    OnTheBench seen;
    for (ke::Node* child : scene->getChildren()) {
        auto* step = dynamic_cast<AssembleLayer*>(child);
        if (step || dynamic_cast<AssemblePreviewLayer*>(child)) {
            ++seen.layers;
        }
        ke::Node* banner =
            step && step->getSceneRoot() ? step->getSceneRoot()->getChildByName("sprite_done") : nullptr;
        if (banner && banner->isVisible() && banner->getScaleX() > 0) {
            ++seen.banners;
        }
    }
    return seen;
}

TEST_F(WorkbenchTest, TheBenchHoldsOneStepOrThePreviewAtATimeAndEachStepOpensWithItsEntering) {
    AssembleScene* scene = open();
    ASSERT_NE(scene, nullptr);
    ke::Node* shown = nullptr;
    int stepsSeen = 0;
    bool done = false;
    // Frame by frame through the walk, solving each step as soon as it has come in.
    for (int frame = 0; frame < 60 * 30 && !done; ++frame) {
        const OnTheBench seen = onTheBench(scene);
        ASSERT_EQ(seen.layers, 1) << "at " << harness.time() << " s";
        ASSERT_LE(seen.banners, 1) << "at " << harness.time() << " s";
        AssembleLayer* current = step();
        if (current && current != shown) {
            shown = current;
            ++stepsSeen;
            SCOPED_TRACE("step " + std::to_string(stepsSeen));
            EXPECT_EQ(seen.banners, 0) << "the last step's banner is over the new one";
            // Its parts come up into the tray: below their places now, at them 0.5 s on.
            std::vector<std::pair<ke::Node*, ke::Vec2>> places;
            for (const ke::RefPtr<ke::Sprite>& part : current->getParts()) {
                places.emplace_back(part.get(), part->getPosition());
            }
            harness.frames(2);
            for (const auto& [part, place] : places) {
                EXPECT_LT(part->getPositionY(), place.y - 50) << part->getName();
            }
            harness.seconds(0.5);
            for (const auto& [part, place] : places) {
                EXPECT_EQ(part->getPosition(), place) << part->getName();
            }
            solve(current);
        }
        done = scene->getChildByTag(AssembleScene::kRateWindowTag) != nullptr;
        harness.frames(1);
    }
    EXPECT_TRUE(done);
    EXPECT_EQ(stepsSeen, 3);
}

TEST_F(WorkbenchTest, TheCounterAndTheRatingChooseTheWindowAndItsButtonsDoWhatTheySay) {
    const struct {
        int counter;
        bool rated;
        int window;
        const char* go;  // the host request "go" makes, or the scene it leads to
    } cases[] = {
        {3, false, AssembleScene::kBattleWindowTag, "presenting .... [201]"},
        {10, false, AssembleScene::kRateWindowTag, "host openRate"},
        {14, true, AssembleScene::kMoreGunsWindowTag, "host gotoDeveloper"},
        {35, true, AssembleScene::kMoreGunsWindowTag, "host gotoDeveloper"},
        {10, true, AssembleScene::kBattleWindowTag, "presenting .... [201]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("counter " + std::to_string(c.counter) + (c.rated ? ", rated" : ", not rated"));
        TovikManager::getInstance()->setIntegerForKey(kCounterKey, c.counter);
        TovikManager::getInstance()->setBoolForKey(kRatedKey, c.rated);
        harness.log().clear();
        AssembleScene* scene = open();
        ASSERT_NE(scene, nullptr);
        ASSERT_TRUE(playThrough());
        EXPECT_EQ(TovikManager::getInstance()->getGameCounter(), c.counter + 1);
        for (const int tag : {AssembleScene::kRateWindowTag, AssembleScene::kMoreGunsWindowTag,
                              AssembleScene::kBattleWindowTag}) {
            EXPECT_EQ(scene->getChildByTag(tag) != nullptr, tag == c.window) << "window " << tag;
        }
        harness.seconds(0.5);  // the window has sprung in

        ASSERT_TRUE(harness.tapNode("#" + std::to_string(c.window) + "/#100"));
        harness.seconds(0.2);
        const bool left = c.window == AssembleScene::kBattleWindowTag;
        EXPECT_TRUE(harness.log().contains(c.go) || !hostCalls(c.go).empty()) << c.go;
        if (left) {
            EXPECT_EQ(workbench(), nullptr);
            EXPECT_THAT(hostCalls("host showInsertAd"),
                        ElementsAre("host showInsertAd", "host showInsertAd"));
            continue;
        }
        // "go" leaves the window open; close takes it away and back then leaves for the menu.
        ASSERT_NE(scene->getChildByTag(c.window), nullptr);
        ASSERT_TRUE(harness.tapNode("#" + std::to_string(c.window) + "/#101"));
        harness.seconds(0.2);
        EXPECT_EQ(scene->getChildByTag(c.window), nullptr);
        ASSERT_TRUE(harness.tapNode("#104"));
        harness.seconds(0.2);
        EXPECT_TRUE(harness.log().contains("presenting .... [200]"));
        EXPECT_NE(dynamic_cast<MainScene*>(ke::Director::get().getRunningScene()->getChildren().front()),
                  nullptr);
    }
    // Every walk stored the flag; none took it back.
    EXPECT_TRUE(TovikManager::getInstance()->getBoolForKey(kCompletedKey));
}

TEST_F(WorkbenchTest, BackLeavesForTheMenuAtAnyMomentAndTheBannerGoesWithTheWorkbench) {
    const struct {
        const char* when;
        double seconds;
        size_t interstitials;  // the preview asks for one as it leaves
    } cases[] = {{"mid-burst", 1.7, 0}, {"during a step", kPreviewSeconds + 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        harness.log().clear();
        ASSERT_NE(open(), nullptr);
        harness.seconds(c.seconds);
        ASSERT_TRUE(harness.tapNode("#104"));
        harness.seconds(0.1 + kFrame);
        EXPECT_TRUE(harness.log().contains("presenting .... [200]"));
        EXPECT_EQ(workbench(), nullptr);
        EXPECT_EQ(hostCalls("host hideBannerAd").size(), 1u);
        harness.seconds(kPreviewSeconds);
        EXPECT_EQ(hostCalls("host showInsertAd").size(), c.interstitials)
            << "the preview went on after leaving";
        EXPECT_FALSE(TovikManager::getInstance()->getBoolForKey(kCompletedKey, false));
    }
}

TEST_F(WorkbenchTest, AnAssembleFileWithOneStepGoesFromThePreviewToThatStepToTheWindow) {
    const std::string file = writeFile(
        "one.xml",
        "<plist version=\"1.0\"><dict><key>preview_layer</key><string>assemble/assemble_preview.csb</string>"
        "<key>assemble_layer</key><array><dict><key>name</key><string>assemble/assemble_step_3.csb</string>"
        "</dict></array></dict></plist>");
    harness.run(AssembleScene::createScene(file.c_str()));
    harness.frames(1);
    harness.seconds(kPreviewSeconds);
    ASSERT_NE(step(), nullptr);
    harness.seconds(0.6);
    solve(step());
    harness.seconds(2);
    EXPECT_THAT(assembleRows(),
                ElementsAre("host analytics ASSEMBLE ASSEMBLEBEGIN \"assemble/assemble_preview.csb\" 0",
                            "host analytics ASSEMBLE ASSEMBLESTEP \"assemble/assemble_step_3.csb\" 1",
                            "host analytics ASSEMBLE ASSEMBLEEND \"END\" 0"));
    EXPECT_NE(workbench()->getChildByTag(AssembleScene::kRateWindowTag), nullptr);
}

TEST_F(WorkbenchTest, AnAssembleFileThatCannotBeUsedLeavesTheMenuRunning) {
    for (const char* name : {"", "assemble/none.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(AssembleScene::createScene(name), nullptr);
    }
    // With no file named in the configuration the router keeps the menu.
    harness.run(MainScene::createScene());
    harness.frames(1);
    GamePresenter::getInstance()->switchScene(SceneId::kAssembly);
    EXPECT_EQ(workbench(), nullptr);
}

TEST_F(WorkbenchTest, TheWorkbenchFitsEveryFrameShape) {
    for (const gametest::FrameShape& shape : gametest::kFrameShapes) {
        SCOPED_TRACE(shape.name);
        const ke::Size visible = gametest::fitFrame(shape);
        AssembleScene* scene = open();
        ASSERT_NE(scene, nullptr);
        const std::vector<ke::Node*>& children = scene->getChildren();
        ASSERT_GE(children.size(), 3u);

        // The bench covers the whole screen, the panel spans its top edge, the back button sits
        // inside its top-left corner.
        const ke::Rect bench = children[0]->getBoundingBox();
        EXPECT_LE(bench.getMinX(), 1e-3);
        EXPECT_LE(bench.getMinY(), 1e-3);
        EXPECT_GE(bench.getMaxX(), visible.width - 1e-3);
        EXPECT_GE(bench.getMaxY(), visible.height - 1e-3);
        ASSERT_NE(scene->getTopPanel(), nullptr);
        const ke::Rect panel = scene->getTopPanel()->getBoundingBox();
        EXPECT_NEAR(panel.getMaxY(), visible.height, 1e-3);
        EXPECT_LE(panel.getMinX(), 1e-3);
        EXPECT_GE(panel.getMaxX(), visible.width - 1e-3);
        const ke::Rect back = scene->getChildByTag(AssembleScene::kBackTag)->getBoundingBox();
        EXPECT_NEAR(back.getMinX(), 20, 1e-3);
        EXPECT_NEAR(back.getMaxY(), visible.height - 30, 1e-3);

        // The pieces the burst throws about pass under the panel and the back button.
        ASSERT_NE(scene->getCurrentLayer(), nullptr);
        for (const ke::Node* above : {scene->getTopPanel(), scene->getChildByTag(AssembleScene::kBackTag)}) {
            EXPECT_GT(above->getLocalZOrder(), scene->getCurrentLayer()->getLocalZOrder());
        }

        // The preview and then each step stand in the middle of the screen.
        harness.seconds(kPreviewSeconds);
        ASSERT_NE(step(), nullptr);
        const ke::Vec2 middle = step()->getSceneRoot()->convertToWorldSpace(ke::Vec2(512, 384));
        EXPECT_NEAR(middle.x, visible.width / 2, 1e-3);
        EXPECT_NEAR(middle.y, visible.height / 2, 1e-3);

        // The step count and the hint stand centred under the panel, above every outline.
        harness.seconds(0.6);
        float lowestGuide = visible.height;
        for (const ke::Label* line : {scene->getStepCount(), scene->getHint()}) {
            ASSERT_NE(line, nullptr);
            const ke::Rect box = line->getBoundingBox();
            EXPECT_NEAR(box.getMidX(), visible.width / 2, 1e-3);
            EXPECT_LE(box.getMaxY(), panel.getMinY() + 1e-3) << line->getString();
            EXPECT_GE(box.getMinX(), 0) << line->getString();
            EXPECT_LE(box.getMaxX(), visible.width) << line->getString();
            lowestGuide = std::min(lowestGuide, box.getMinY());
        }
        // In every step the loose parts lie inside the tray, and the tray inside the screen.
        for (int k = 1; k <= 3; ++k) {
            SCOPED_TRACE("step " + std::to_string(k));
            AssembleLayer* current = step();
            ASSERT_NE(current, nullptr);
            ke::Node* outlines = current->getSceneRoot()->getChildByName("node_dest");
            ASSERT_NE(outlines, nullptr);
            for (const ke::Node* outline : outlines->getChildren()) {
                EXPECT_LT(current->getExpandBoundingBox(outline).getMaxY(), lowestGuide)
                    << outline->getName();
            }
            const ke::Node* trayNode = current->getSceneRoot()->getChildByName("sprite_tray");
            ASSERT_NE(trayNode, nullptr);
            const ke::Rect tray = worldBox(trayNode);
            EXPECT_TRUE(inside(tray, ke::Rect(0, 0, visible.width, visible.height)));
            for (const ke::RefPtr<ke::Sprite>& part : current->getParts()) {
                EXPECT_TRUE(inside(worldBox(part.get()), tray)) << part->getName();
            }
            solve(current);
            harness.seconds(2);
            if (k < 3) {
                harness.seconds(0.6);
            }
        }
        // The end window opens in the middle of the screen.
        const ke::Node* window = nullptr;
        for (const int tag : {AssembleScene::kRateWindowTag, AssembleScene::kMoreGunsWindowTag,
                              AssembleScene::kBattleWindowTag}) {
            window = window ? window : scene->getChildByTag(tag);
        }
        ASSERT_NE(window, nullptr);
        harness.seconds(0.5);
        const ke::Vec2 centre = gametest::onScreen(window);
        EXPECT_NEAR(centre.x, visible.width / 2, 1e-3);
        EXPECT_NEAR(centre.y, visible.height / 2, 1e-3);
    }
}

TEST_F(WorkbenchTest, EachStepSaysWhichOfTheThreeItIsAndWhatToDo) {
    AssembleScene* scene = open();
    ASSERT_NE(scene, nullptr);
    const auto shown = [](const ke::Label* line) { return line && line->isVisible() && line->isRunning(); };
    harness.seconds(1);
    EXPECT_FALSE(shown(scene->getStepCount())) << "not over the preview";
    EXPECT_FALSE(shown(scene->getHint()));
    harness.seconds(kPreviewSeconds - 1);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(step(), nullptr);
        EXPECT_TRUE(shown(scene->getStepCount()));
        EXPECT_EQ(scene->getStepCount()->getString(), "Step " + std::to_string(k) + " of 3");
        EXPECT_TRUE(shown(scene->getHint()));
        EXPECT_EQ(scene->getHint()->getString(), "Drag each part onto its place");
        harness.seconds(0.6);
        solve(step());
        harness.seconds(2);
    }
    ASSERT_NE(scene->getChildByTag(AssembleScene::kRateWindowTag), nullptr);
    EXPECT_FALSE(shown(scene->getStepCount())) << "the end window tells what comes next";
    EXPECT_FALSE(shown(scene->getHint()));
}

}  // namespace
