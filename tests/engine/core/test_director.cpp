/*
 * Checks the director through its global instance: how a frame size and fit policy become a design
 * size and scale, what one frame runs and how it moves the clock, and how scenes are swapped and
 * the whole director reset. A Harness prepares that shared state and steps frames by hand, so time
 * is counted in frames and not in real seconds. Nodes and callbacks write to a journal, a list of
 * strings whose exact contents prove both the order of events and that nothing else happened. The
 * last test covers the registered application instance and the windowed view.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"

namespace ke {
namespace {

using testing::Harness;

// A node that records its updates, its leaving the stage and its destruction under its name. Its
// methods write through the journal pointer unchecked, so build it with make and keep the journal
// alive longer than the node.
class Journaled : public Node {
  public:
    // The node comes back autoreleased: unless a parent or someone else retains it, it goes when
    // the pool is next released.
    static Journaled* make(const std::string& name, std::vector<std::string>* journal) {
        auto* node = new Journaled();
        node->setName(name);
        node->journal_ = journal;
        node->autorelease();
        return node;
    }
    ~Journaled() override { journal_->push_back("gone " + getName()); }
    void update(float) override { journal_->push_back("update " + getName()); }
    void onLeaveStage() override {
        // Written before the base class does its own leaving work, so "leave" comes ahead of
        // anything that work triggers.
        journal_->push_back("leave " + getName());
        Node::onLeaveStage();
    }

  private:
    std::vector<std::string>* journal_ = nullptr;
};

// The policy names the side that keeps its design length; the scale is frame over design on that
// side, and the other side is divided by it and rounded up. For 768x1024 at fixed width, 768 /
// 1024 = 0.75 and 1024 / 0.75 = 1365.33, giving 1366. For 2560x1600 at fixed height, 1600 / 768 =
// 2.0833 and 2560 / 2.0833 = 1228.8, giving 1229.
TEST(DirectorView, FitPoliciesKeepOneDesignSideAndRoundTheOtherUp) {
    Harness h;
    Director& director = Director::get();
    const struct {
        Size frame;
        FitPolicy policy;
        Size design;
        float scale;
    } cases[] = {
        {{768, 1024}, FitPolicy::kFixedWidth, {1024, 1366}, 0.75f},
        {{2048, 1536}, FitPolicy::kFixedHeight, {1024, 768}, 2.0f},
        {{1920, 1080}, FitPolicy::kFixedHeight, {1366, 768}, 1.40625f},
        {{2048, 1536}, FitPolicy::kFixedWidth, {1024, 768}, 2.0f},  // fits exactly: not rounded up
        {{2560, 1600}, FitPolicy::kFixedHeight, {1229, 768}, 2.0833333f},
        {{1280, 800}, FitPolicy::kFixedWidth, {1024, 640}, 1.25f},
    };
    for (const auto& c : cases) {
        director.setFrameSize(c.frame);
        director.setDesignResolution({1024, 768}, c.policy);
        EXPECT_EQ(director.getDesignSize(), c.design) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(director.getVisibleSize(), c.design);
        EXPECT_FLOAT_EQ(director.getContentScale(), c.scale);
    }
}

// Pixels count down from the top and design points up from the bottom, so y is flipped before
// dividing by the scale of 0.75: pixel (384, 512) gives 384 / 0.75 = 512 and (1024 - 512) / 0.75 =
// 682.67. The top edge maps to 1365.33, not to the rounded design height of 1366.
TEST(DirectorView, FramePixelsMapToDesignPointsFromTheLowerLeft) {
    Harness h;
    Director& director = Director::get();
    director.setFrameSize({768, 1024});
    director.setDesignResolution({1024, 768}, FitPolicy::kFixedWidth);
    const struct {
        Vec2 pixel;
        Vec2 design;
    } cases[] = {{{0, 1024}, {0, 0}}, {{384, 512}, {512, 682.6667f}}, {{768, 0}, {1024, 1365.3334f}}};
    for (const auto& c : cases) {
        const Vec2 d = director.frameToDesign(c.pixel);
        EXPECT_NEAR(d.x, c.design.x, 1e-3);
        EXPECT_NEAR(d.y, c.design.y, 1e-3);
    }
}

TEST(DirectorView, ANewFrameOrViewRefitsTheDesignAndBadSizesAreRefused) {
    Harness h;
    Director& director = Director::get();
    director.setDesignResolution({1024, 768}, FitPolicy::kFixedHeight);
    director.setFrameSize({2048, 1536});
    EXPECT_EQ(director.getDesignSize(), Size(1024, 768));
    director.setView(View::create({1920, 1080}));
    EXPECT_EQ(director.getFrameSize(), Size(1920, 1080));
    EXPECT_EQ(director.getDesignSize(), Size(1366, 768));

    // Cleared so that the count below covers just the three refused calls, one line each: a zero
    // width, a negative height and a zero interval. The earlier size and interval must survive
    // them.
    h.log().clear();
    director.setFrameSize({0, 100});
    director.setDesignResolution({1024, -1}, FitPolicy::kFixedWidth);
    director.setAnimationInterval(0);
    EXPECT_EQ(h.log().lines().size(), 3u);
    EXPECT_EQ(director.getDesignSize(), Size(1366, 768));
    EXPECT_FLOAT_EQ(director.getAnimationInterval(), 1.0f / 60);
}

// The time is set before the harness exists, so a zero afterwards shows that constructing the
// harness put the clock back.
TEST(DirectorClock, TheHarnessStartsTheClockFromZero) {
    Director::get().setStartTime(12345);
    Harness h;
    EXPECT_EQ(Director::get().getTime(), 0);
}

TEST(DirectorClock, FramesRunActionsThenUpdatesThenTimersAndAdvanceTheVirtualTime) {
    // Declared ahead of the harness because locals are destroyed in reverse: a node freed as the
    // harness goes can still write its "gone" line.
    std::vector<std::string> journal;
    Harness h;
    Director& director = Director::get();
    director.setStartTime(1000);
    Scene* scene = Scene::create();
    Journaled* node = Journaled::make("n", &journal);
    scene->addChild(node);
    h.run(scene);
    // Registered as update, timer, action, yet expected as action, update, timer: the order comes
    // from the phases of a frame, not from the order of these calls. An interval of 0 makes the
    // timer fire on each frame.
    node->scheduleUpdate();
    node->schedule([&](float) { journal.push_back("timer"); }, 0, "t");
    node->runAction(act::call([&] { journal.push_back("action"); }));
    h.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"action", "update n", "timer"}));
    EXPECT_NEAR(director.getTime(), 1000 + 1.0 / 60, 1e-9);

    director.setAnimationInterval(1.0f / 30);
    h.frames(30);
    // One frame of 1/60 s, then thirty of 1/30 s, which make one second more. The new interval
    // applies only to frames after the change.
    EXPECT_NEAR(director.getTime(), 1000 + 1.0 / 60 + 1.0, 1e-6);
    EXPECT_EQ(director.getFrameCount(), 31u);
}

TEST(DirectorClock, AStoppedAnimationRunsNothingButStillReleasesThePool) {
    std::vector<std::string> journal;
    Harness h;
    Director& director = Director::get();
    Scene* scene = Scene::create();
    Journaled* node = Journaled::make("n", &journal);
    scene->addChild(node);
    h.run(scene);
    h.frames(1);
    node->scheduleUpdate();
    int timers = 0;
    node->schedule([&](float) { ++timers; }, 0, "t");
    node->runAction(act::moveBy(1.0f, {60, 0}));
    const double before = director.getTime();
    journal.clear();

    director.stopAnimation();
    // Has no parent, so only the pool holds it; its "gone" line is the proof that the pool is
    // still released while stopped.
    Journaled::make("loose", &journal);
    h.frames(30);
    EXPECT_EQ(journal, std::vector<std::string>{"gone loose"});
    EXPECT_EQ(timers, 0);
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(director.getTime(), before);

    director.startAnimation();
    h.frames(30);
    EXPECT_EQ(timers, 30);
    // Thirty frames are half of the one-second move, so 30 of the 60 points. The stopped frames
    // are not made up for, here or in the time.
    EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
    EXPECT_NEAR(director.getTime(), before + 0.5, 1e-6);
}

TEST(DirectorScenes, ReplacingTheSceneFromItsOwnCallbacksIsSafe) {
    const struct {
        const char* name;
        std::function<void(Node*, std::function<void()>)> arm;
    } cases[] = {
        {"timer", [](Node* n, std::function<void()> go) { n->schedule([go](float) { go(); }, 0, "t"); }},
        {"action", [](Node* n, std::function<void()> go) { n->runAction(act::call(go)); }},
    };
    for (const auto& c : cases) {
        std::vector<std::string> journal;
        Harness h;
        Scene* old = Scene::create();
        Journaled* node = Journaled::make("old-child", &journal);
        old->addChild(node);
        h.run(old);
        // Lets the pool drop the reference from make, so the old scene's hold on the node is the
        // last and the node's end can show in the journal.
        h.frames(1);
        Scene* next = Scene::create();
        bool replaced = false;
        c.arm(node, [&] {
            // The timer repeats, so the flag limits the replacement to one; asking again for the
            // scene already running would be refused and logged.
            if (replaced) {
                return;
            }
            replaced = true;
            Director::get().replaceScene(next);
            node->setName("old-child");  // the old scene's node is still there during its callback
        });
        h.frames(1);
        EXPECT_TRUE(replaced) << c.name;
        EXPECT_EQ(Director::get().getRunningScene(), next) << c.name;
        // Both lines must be there by the end of that same frame, leaving the stage before being
        // freed.
        EXPECT_EQ(journal, (std::vector<std::string>{"leave old-child", "gone old-child"})) << c.name;
    }
}

// The three refusals are running nothing, replacing a scene with itself and replacing it with
// nothing. Each logs one line, and the running scene stays on the stage.
TEST(DirectorScenes, ReplacingWithNothingOrTheSameSceneIsRefused) {
    Harness h;
    Scene* scene = Scene::create();
    h.log().clear();
    Director::get().runWithScene(nullptr);
    EXPECT_EQ(Director::get().getRunningScene(), nullptr);
    h.run(scene);
    Director::get().replaceScene(scene);
    Director::get().replaceScene(nullptr);
    EXPECT_EQ(h.log().lines().size(), 3u);
    EXPECT_EQ(Director::get().getRunningScene(), scene);
    EXPECT_TRUE(scene->isRunning());
}

// Remembers the design size a frame began with and counts the rectangles and finished frames;
// other drawing calls are ignored.
class CountingRenderer : public Renderer {
  public:
    Size began;
    int rects = 0;
    int ended = 0;
    void beginFrame(const Size& designSize) override { began = designSize; }
    void endFrame() override { ++ended; }
    void drawPicture(const PictureDraw&) override {}
    void drawRect(const Rect&, const AffineTransform&, const Color4B&) override { ++rects; }
    void drawText(const TextDraw&) override {}
    void pushClip(const Rect&, const AffineTransform&) override {}
    void popClip() override {}
};

TEST(DirectorScenes, ResetEndsTheRunningSceneAndRestoresEveryDefault) {
    std::vector<std::string> journal;
    {
        Harness h;
        Director& director = Director::get();
        Scene* scene = Scene::create();
        scene->addChild(Journaled::make("n", &journal));
        // The only child that draws a rectangle, hence the single rect counted below.
        scene->addChild(LayerColor::create({1, 2, 3, 255}));
        h.run(scene);
        h.frames(5);
        CountingRenderer renderer;
        director.render(renderer);
        EXPECT_EQ(renderer.began, Size(1024, 768));
        EXPECT_EQ(renderer.rects, 1);
        EXPECT_EQ(renderer.ended, 1);

        // From here to the caches, state is moved off its default, so the checks after the reset
        // can't pass merely because nothing had changed.
        director.setFrameSize({1920, 1080});
        director.setDesignResolution({1024, 768}, FitPolicy::kFixedHeight);
        director.setAnimationInterval(1.0f / 30);
        director.setStartTime(50);
        director.setDisplayStats(true);
        director.stopAnimation();
        SpriteFrameCache::get().addSpriteFrame(SpriteFrame::create("a.png", {0, 0, 4, 4}), "a");
        AnimationCache::get().addAnimation(Animation::createWithFrameNames({"a"}, 0.1f), "walk");

        // Readings on both sides of the reset bracket the new start time. The director's clock
        // moves only with frames, so reading it later still gives a value no greater than the
        // second one.
        const double before = Director::wallClockSeconds();
        director.reset();
        const double after = Director::wallClockSeconds();
        EXPECT_EQ(journal, (std::vector<std::string>{"leave n", "gone n"}));
        EXPECT_EQ(director.getRunningScene(), nullptr);
        EXPECT_EQ(director.getFrameSize(), Size(1024, 768));
        EXPECT_EQ(director.getDesignSize(), Size(1024, 768));
        EXPECT_FLOAT_EQ(director.getAnimationInterval(), 1.0f / 60);
        // Nothing injected: the clock starts from the wall clock, as on a phone, where every
        // launch must lay its games out afresh.
        EXPECT_GE(director.getTime(), before);
        EXPECT_LE(director.getTime(), after);
        EXPECT_GT(before, 1.6e9) << "the wall clock, not 0";
        EXPECT_EQ(director.getFrameCount(), 0u);
        EXPECT_TRUE(director.isAnimating());
        EXPECT_FALSE(director.isDisplayStats());
        EXPECT_EQ(director.getView(), nullptr);
        EXPECT_FALSE(SpriteFrameCache::get().hasSpriteFrame("a"));
        EXPECT_EQ(AnimationCache::get().getAnimation("walk"), nullptr);
        EXPECT_EQ(AutoreleasePool::get().size(), 0u);
    }
    EXPECT_EQ(Director::get().getRunningScene(), nullptr);
}

// The instance is set by the constructor and cleared by the destructor, so it is null on both
// sides of the inner block.
TEST(Application, ConstructingOneRegistersItUntilItGoes) {
    struct Game : Application {
        bool onLaunched() override { return true; }
    };
    EXPECT_EQ(Application::getInstance(), nullptr);
    {
        Game game;
        EXPECT_EQ(Application::getInstance(), &game);
    }
    EXPECT_EQ(Application::getInstance(), nullptr);

    Harness h;
    View* view = View::createWindowed("Kestrine K40", {0, 0, 1024, 768}, 0.5f);
    EXPECT_EQ(view->getTitle(), "Kestrine K40");
    // The frame size is that of the rectangle passed in; a zoom of 0.5 is kept apart and does not
    // halve it.
    EXPECT_EQ(view->getFrameSize(), Size(1024, 768));
    EXPECT_FLOAT_EQ(view->getZoom(), 0.5f);
}

}  // namespace
}  // namespace ke
