// Start-up and the scene router: the design size for each kind of frame, what launch sets up, which
// ids build which screen, and background and foreground.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/base/files.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "game/shell/GameApplication.h"
#include "game/shell/GamePresenter.h"
#include "game/shell/LoadingScene.h"
#include "game/shell/LogoScene.h"
#include "game/shell/MainScene.h"
#include "tests/support/game_test_support.h"

using ::testing::ElementsAre;

namespace {

ke::Director& director() {
    return ke::Director::get();
}
GamePresenter& router() {
    return *GamePresenter::getInstance();
}

// The screen layer the running scene shows.
template <typename Screen>
Screen* runningScreen() {
    ke::Scene* scene = director().getRunningScene();
    if (!scene || scene->getChildrenCount() == 0) {
        return nullptr;
    }
    return dynamic_cast<Screen*>(scene->getChildren().front());
}

// The window the game asks for on a desktop, as the front end would be asked to make it.
struct WindowRequest {
    std::string title;
    ke::Rect rect;
    float zoom = 0;
    int count = 0;
};
WindowRequest windowRequest;

ke::View* recordWindow(const std::string& title, const ke::Rect& rect, float zoom) {
    // The right side is built in full before the assignment, so the count read there is still the
    // old one and each request adds one to it.
    windowRequest = {title, rect, zoom, windowRequest.count + 1};
    return ke::View::create(rect.size);
}

// Search paths and the window factory are global, so they would leak into later tests; the paths
// are saved before each test and put back after it, and the factory is cleared.
class RouterTest : public ::testing::Test, public GameServicesFixture {
  protected:
    void SetUp() override { savedPaths_ = ke::Files::get().getSearchPaths(); }
    void TearDown() override {
        ke::View::setWindowFactory(nullptr);
        ke::Files::get().setSearchPaths(savedPaths_);
    }

    // Launch as the phone does: the view exists before the game starts.
    void launchOn(const ke::Size& frame) {
        director().reset();
        director().setView(ke::View::create(frame));
        // A failed ASSERT here returns from this helper only; the calling test carries on.
        ASSERT_TRUE(application.onLaunched());
    }

    GameApplication application;

  private:
    std::vector<std::string> savedPaths_;
};

TEST_F(RouterTest, DesignSizeKeepsOneScaleForEveryFrame) {
    struct Case {
        ke::Size frame;
        ke::Size design;
    };
    // The short side is held at 1024 wide or 768 high and the other follows the frame's ratio,
    // rounded up: 768x1024 gives 1024 * 1024 / 768 = 1365.3, so 1366, and 1001x1000 gives 768 *
    // 1.001 = 768.8, so 769.
    const Case cases[] = {
        {{768, 1024}, {1024, 1366}},   // portrait: fixed width
        {{2048, 1536}, {1024, 768}},   // landscape that fits exactly
        {{1920, 1080}, {1366, 768}},   // wide landscape: fixed height
        {{1000, 1000}, {1024, 1024}},  // square: fixed width
        {{1001, 1000}, {769, 768}},    // barely landscape: fixed height, rounded up
        {{1080, 2400}, {1024, 2276}},  // tall phone
    };
    for (const Case& c : cases) {
        launchOn(c.frame);
        EXPECT_EQ(director().getDesignSize(), c.design) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(director().getVisibleSize(), c.design);
    }
}

TEST_F(RouterTest, LaunchOnADesktopMakesTheWindowAndStartsWithTheLogo) {
    ke::View::setWindowFactory(&recordWindow);
    // The record outlives a test, so it is emptied for the count of 1 below to mean one request in
    // this launch.
    windowRequest = {};
    // A path set beforehand shows that launch adds its own folders after those already there.
    ke::Files::get().setSearchPaths({"extra"});
    ASSERT_EQ(director().getView(), nullptr);
    // Switched on first, so that the check for false below proves launch switches it off.
    director().setDisplayStats(true);

    EXPECT_TRUE(application.onLaunched());
    EXPECT_EQ(windowRequest.count, 1);
    EXPECT_EQ(windowRequest.title, "Kestrine K40");
    EXPECT_EQ(windowRequest.rect, ke::Rect(0, 0, 1024, 768));
    EXPECT_EQ(windowRequest.zoom, 1.0f);
    EXPECT_EQ(director().getDesignSize(), ke::Size(1024, 768));
    EXPECT_FALSE(director().isDisplayStats());
    // The float nearest to 1/60 of a second, compared exactly.
    EXPECT_EQ(director().getAnimationInterval(), 0.016666668f);
    EXPECT_THAT(ke::Files::get().getSearchPaths(), ElementsAre("extra", "res", "res/ui"));
    EXPECT_THAT(host, ElementsAre("host hideBannerAd"));
    EXPECT_EQ(audioCalls().size(), 22u);  // both music files and every effect, preloaded
    harness.frames(1);
    EXPECT_NE(runningScreen<LogoScene>(), nullptr);
}

TEST_F(RouterTest, TheSurfaceAsksForEightBitColourWithDepthAndStencil) {
    // Starting from zeros, every value checked below must have been written by the call.
    ke::SurfaceAttributes surface{0, 0, 0, 0, 0, 0};
    application.configureSurface(surface);
    EXPECT_EQ(surface.red, 8);
    EXPECT_EQ(surface.green, 8);
    EXPECT_EQ(surface.blue, 8);
    EXPECT_EQ(surface.alpha, 8);
    EXPECT_EQ(surface.depth, 24);
    EXPECT_EQ(surface.stencil, 8);
}

TEST_F(RouterTest, EveryMenuIdBuildsAFreshMenu) {
    router().switchScene(100);
    ASSERT_NE(runningScreen<LoadingScene>(), nullptr);
    for (int id : {101, 200, 202, 203}) {
        const ke::Scene* before = director().getRunningScene();
        // Null on the first pass, when the loading screen is up; from 200 on it is the previous
        // pass's menu. Since all four ids build the same class, only the changed pointers show
        // that a new menu was made.
        const MainScene* beforeMenu = runningScreen<MainScene>();
        router().switchScene(id);
        harness.frames(1);
        EXPECT_NE(director().getRunningScene(), before) << id;
        const MainScene* menu = runningScreen<MainScene>();
        EXPECT_NE(menu, nullptr) << id;
        EXPECT_NE(menu, beforeMenu) << id;
        EXPECT_TRUE(harness.log().contains("presenting .... [" + std::to_string(id) + "]")) << id;
    }
}

TEST_F(RouterTest, IdsWithoutAScreenLeaveTheRunningSceneAsItIs) {
    TovikManager::getInstance()->resetSession();  // no assemble file named: 102 has nothing to build
    router().switchScene(101);
    harness.frames(1);
    ke::Scene* menu = director().getRunningScene();
    ASSERT_NE(menu, nullptr);
    for (int id : {106, 0, 204, -1, 99, 109, 102}) {
        // Cleared for each id, so the exact match below allows one line only: the request is
        // logged and nothing else is said.
        harness.log().clear();
        router().switchScene(id);
        harness.frames(1);
        EXPECT_EQ(director().getRunningScene(), menu) << id;
        EXPECT_THAT(harness.log().lines(), ElementsAre("presenting .... [" + std::to_string(id) + "]")) << id;
    }
}

TEST_F(RouterTest, BackgroundFreezesTheGameAndForegroundGoesOnWhereItWas) {
    launchOn({2048, 1536});
    harness.seconds(1.0);
    ke::Scene* logo = director().getRunningScene();
    // Copies, so later calls show up as a difference at the end.
    const auto audioBefore = audioCalls();
    const auto hostBefore = host;

    application.onEnterBackground();
    EXPECT_FALSE(director().isAnimating());
    // Far longer than the 1.5 s left of the fade, so a clock still running would have brought the
    // loading screen.
    harness.seconds(10.0);
    EXPECT_EQ(director().getRunningScene(), logo);
    EXPECT_FALSE(harness.log().contains("presenting .... [100]"));

    application.onEnterForeground();
    EXPECT_TRUE(director().isAnimating());
    // If the ten seconds away had counted, the logo would already be gone here.
    harness.seconds(1.4);  // 2.4 s of the 2.5 s fade have run
    EXPECT_EQ(director().getRunningScene(), logo);
    // Now 1.0 + 1.4 + 0.2 = 2.6 s have run, just past the end of the fade.
    harness.seconds(0.2);
    EXPECT_TRUE(harness.log().contains("presenting .... [100]"));
    EXPECT_NE(runningScreen<LoadingScene>(), nullptr);
    EXPECT_EQ(audioCalls(), audioBefore);  // the game leaves the music alone
    EXPECT_EQ(host, hostBefore);
}

}  // namespace
