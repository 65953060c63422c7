// The window's mouse and window events as the game receives them: the left button is the one
// touch, in design points with y up; minimising is the background, restoring the foreground.
#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "game/assembly/AssembleLayer.h"
#include "platform/desktop/recorder.h"
#include "platform/desktop/script.h"
#include "platform/desktop/window_run.h"
#include "platform/sdl/window.h"

namespace sdl {
namespace {

class RecordingApplication : public ke::Application {
  public:
    bool onLaunched() override { return true; }
    void onEnterBackground() override { calls.push_back("background"); }
    void onEnterForeground() override { calls.push_back("foreground"); }
    std::vector<std::string> calls;
};

SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// A finger of a touch screen, at a fraction of the window.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event event{};
    event.type = type;
    event.tfinger.fingerId = id;
    event.tfinger.x = x;
    event.tfinger.y = y;
    return event;
}

class WindowInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Every touch, whatever it lands on, in the order the game gets them.
        ke::TouchListener* listener = ke::TouchListener::create();
        listener->onTouchBegan = [this](ke::Touch* t) { return record("began", t), true; };
        listener->onTouchMoved = [this](ke::Touch* t) { record("moved", t); };
        listener->onTouchEnded = [this](ke::Touch* t) { record("ended", t); };
        listener->onTouchCancelled = [this](ke::Touch* t) { record("cancelled", t); };
        ke::Director::get().getEventDispatcher().addTouchListenerWithFixedPriority(listener, -1);
    }

    void record(const char* phase, const ke::Touch* touch) {
        touches.push_back(std::string(phase) + " " + std::to_string(static_cast<int>(touch->location.x)) +
                          "," + std::to_string(static_cast<int>(touch->location.y)) +
                          (touch->id != 0 ? "#" + std::to_string(touch->id) : ""));
    }

    ke::testing::Harness harness;  // a fresh engine; the window drives it on its own
    ke::AppDriver driver;
    RecordingApplication application;
    WindowInput input{driver, nullptr};
    std::vector<std::string> touches;
};

TEST_F(WindowInputTest, TheLeftButtonIsTheTouchWithYUp) {
    EXPECT_TRUE(input.handle(mouseMotion(5, 5)));  // not pressed: nothing
    EXPECT_TRUE(input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 700)));
    EXPECT_TRUE(input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 300, 300)));
    EXPECT_TRUE(input.handle(mouseMotion(150, 600)));
    EXPECT_TRUE(input.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 300, 300)));
    EXPECT_TRUE(input.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 200, 500)));
    EXPECT_TRUE(input.handle(mouseMotion(250, 400)));  // released: nothing
    EXPECT_EQ(touches, (std::vector<std::string>{"began 100,68", "moved 150,168", "ended 200,268"}));
}

TEST_F(WindowInputTest, PointsFollowTheFramesScale) {
    // A 2048x1536 frame shows the 1024x768 design at two pixels a point.
    ke::Director::get().setFrameSize({2048, 1536});
    ke::Director::get().setDesignResolution({1024, 768}, ke::FitPolicy::kFixedHeight);
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2000, 100));
    EXPECT_EQ(touches, (std::vector<std::string>{"began 1000,718"}));
}

TEST_F(WindowInputTest, MinimisingIsTheBackgroundAndCancelsAHeldTouch) {
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 758));
    input.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    input.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));
    EXPECT_TRUE(input.isBackground());
    // Nothing reaches the game while it is away, not even the button's release.
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 10, 758));
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 20, 20));
    input.handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
    input.handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
    EXPECT_FALSE(input.isBackground());
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 30, 738));
    EXPECT_EQ(application.calls, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(touches, (std::vector<std::string>{"began 10,10", "cancelled 10,10", "began 30,30"}));
}

TEST_F(WindowInputTest, EachFingerIsATouchOfItsOwnAndHidingCancelsThemAll) {
    input.handle(finger(SDL_FINGERDOWN, 71, 0.25f, 0.5f));
    // The mouse SDL makes of a finger is not another touch.
    SDL_Event madeOfTheFinger = mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 256, 384);
    madeOfTheFinger.button.which = SDL_TOUCH_MOUSEID;
    input.handle(madeOfTheFinger);
    input.handle(finger(SDL_FINGERDOWN, 93, 0.75f, 0.25f));
    input.handle(finger(SDL_FINGERMOTION, 93, 0.75f, 0.5f));
    input.handle(finger(SDL_FINGERUP, 71, 0.25f, 0.5f));
    // A new finger takes the lowest id free: a lone touch is id 0, as on a phone.
    input.handle(finger(SDL_FINGERDOWN, 12, 0.5f, 0.5f));
    // A browser tab left: the fingers still down are cancelled, and their lifting is not heard.
    input.handle(windowEvent(SDL_WINDOWEVENT_HIDDEN));
    input.handle(finger(SDL_FINGERUP, 93, 0.75f, 0.5f));
    input.handle(windowEvent(SDL_WINDOWEVENT_SHOWN));
    EXPECT_EQ(touches, (std::vector<std::string>{"began 256,384", "began 768,576#1", "moved 768,384#1",
                                                 "ended 256,384", "began 512,384", "cancelled 768,384#1",
                                                 "cancelled 512,384"}));
    EXPECT_EQ(application.calls, (std::vector<std::string>{"background", "foreground"}));
}

// What a person does at the window is written down as a script that plays the same touches, on
// the same frames, headless.
TEST_F(WindowInputTest, ARecordingReadsBackAsTheSameTouchesOnTheSameFrames) {
    char pattern[] = "/tmp/kestrine-record-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const std::string path = pattern;
    std::string fault;
    {
        std::unique_ptr<desktop::Recorder> recorder = desktop::Recorder::open(path, "a test", 77, &fault);
        ASSERT_TRUE(recorder) << fault;
        input.setObserver(desktop::recordInto(recorder.get()));
        recorder->frame();
        recorder->frame();
        input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 700));
        recorder->frame();
        input.handle(mouseMotion(150, 600));
        input.handle(windowEvent(SDL_WINDOWEVENT_MINIMIZED));  // a held touch is cancelled
        recorder->frame();
        input.handle(windowEvent(SDL_WINDOWEVENT_RESTORED));
        input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 512, 384));
        input.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 512, 384));
        recorder->frame();
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    EXPECT_EQ(text.str(),
              "# a test\n"
              "seed 77\n"
              "frames 2\n"
              "press 100 68\n"
              "frames 1\n"
              "move 150 168\n"
              "cancel 150 168\n"
              "background\n"
              "frames 1\n"
              "foreground\n"
              "press 512 384\n"
              "release 512 384\n"
              "frames 1\n");
    const desktop::ParsedScript parsed = desktop::parseScript(text.str(), path);
    ASSERT_TRUE(parsed.script) << parsed.error.message;
    EXPECT_EQ(parsed.script->seed, 77.0);
    EXPECT_EQ(parsed.script->commands.size(), 11u);
}

// The workbench in a window: the mouse picks a part up, drags it and puts it in its place.
TEST_F(WindowInputTest, AMouseDragPutsAWorkbenchPartInPlace) {
    ke::Files& files = ke::Files::get();
    const std::vector<std::string> paths = files.getSearchPaths();
    files.setSearchPaths({"res", "res/ui"});
    ke::Scene* scene = ke::Scene::create();
    AssembleLayer* step = AssembleLayer::create("assemble/assemble_step_2.csb", nullptr);
    ASSERT_NE(step, nullptr);
    scene->addChild(step);
    harness.run(scene);
    harness.seconds(0.6);  // the parts come up into the tray
    ASSERT_EQ(step->getParts().size(), 2u);
    const std::string name = step->getParts().front()->getName();
    const ke::Vec2 from = ke::testing::Harness::centreOf(step->getParts().front().get());
    const ke::Vec2 to = ke::testing::Harness::centreOf(step->getTargetPart(name));
    // Window pixels of the 1024x768 frame, y down.
    const auto x = [](const ke::Vec2& p) { return static_cast<int>(p.x); };
    const auto y = [](const ke::Vec2& p) { return 768 - static_cast<int>(p.y); };
    input.handle(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, x(from), y(from)));
    for (int i = 1; i <= 5; ++i) {
        harness.frames(1);
        const ke::Vec2 at = from + (to - from) * (static_cast<float>(i) / 5);
        input.handle(mouseMotion(x(at), y(at)));
    }
    input.handle(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, x(to), y(to)));
    files.setSearchPaths(paths);
    EXPECT_EQ(step->getParts().size(), 1u) << name << " was not put in";
    EXPECT_EQ(step->getTargetPart(name)->getOpacity(), AssembleLayer::kLitOutlineOpacity);
}

TEST_F(WindowInputTest, ClosingTheWindowQuits) {
    EXPECT_FALSE(input.handle(windowEvent(SDL_WINDOWEVENT_CLOSE)));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(input.handle(quit));
    EXPECT_TRUE(input.handle(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)));
}

}  // namespace
}  // namespace sdl
