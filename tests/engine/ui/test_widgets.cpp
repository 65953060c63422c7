/*
 * Sends simulated touches to buttons, images and text, and renders images, bars and panels into a
 * recorder, then checks the clicks, sizes and draw calls that come out. Touch tests start from a
 * harness with a running scene, so a press, move, release or tap goes through the stage to a
 * widget and ends in a click listener that counts or records it. Drawing tests skip the stage:
 * they hand a widget straight to a RecordingRenderer and read back its rectangles, pictures and
 * clip depths. Frames go into the shared cache first, since widgets look them up there by name.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "test_widgets_support.h"

namespace ke {
namespace {

using testing::Harness;
using namespace widget_tests;

// A 40x20 button centred on (100, 100): its box is x 80..120, y 90..110.
struct ButtonOnStage {
    // Members are initialised in this order and stage() needs a finished harness, so the harness
    // must stay first; it is then also destroyed last, after keep has dropped its reference.
    Harness harness;
    Scene* scene = stage(harness);
    Button* button = nullptr;
    RefPtr<Button> keep;  // cases take the button off the stage
    int clicks = 0;

    ButtonOnStage() {
        addFrame("ui/btn.png", {0, 0, 40, 20});
        addFrame("ui/btn_down.png", {40, 0, 40, 20});
        button = Button::create("ui/btn.png", "ui/btn_down.png", PictureSource::kFrame);
        keep = button;
        button->setPosition(100, 100);
        // The listener holds a pointer to this object, so a ButtonOnStage must stay where it was
        // built: the button of a copy would still count into the original.
        button->setClickListener([this](Widget*) { ++clicks; });
        scene->addChild(button);
    }
};

TEST(Button, ReportsAClickOnlyForATouchThatEndsInside) {
    enum class End { kRelease, kCancel };
    struct Case {
        const char* name;
        Vec2 press;
        std::vector<Vec2> moves;
        End end;
        Vec2 endAt;
        int clicks;
    };
    // The edge counts as inside: pressing one corner (80, 90) and releasing on the opposite one
    // (120, 110) gives 1 click, while (130, 100) is 10 past the right edge and gives 0. Leaving in
    // between does no harm, but a touch that began outside at (60, 100) gives no click even when
    // it ends on the button.
    const Case cases[] = {
        {"tap inside", {100, 100}, {}, End::kRelease, {100, 100}, 1},
        {"tap on the edge", {80, 90}, {}, End::kRelease, {120, 110}, 1},
        {"release outside", {100, 100}, {}, End::kRelease, {130, 100}, 0},
        {"slide out and back in", {100, 100}, {{200, 200}, {101, 101}}, End::kRelease, {101, 101}, 1},
        {"slide in from outside", {60, 100}, {{100, 100}}, End::kRelease, {100, 100}, 0},
        {"cancelled inside", {100, 100}, {}, End::kCancel, {100, 100}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonOnStage t;
        t.harness.press(c.press);
        for (const Vec2& m : c.moves) t.harness.move(m);
        if (c.end == End::kRelease) {
            t.harness.release(c.endAt);
        } else {
            t.harness.cancel(c.endAt);
        }
        EXPECT_EQ(t.clicks, c.clicks);
        // Checked after a cancel too, because no way of ending a touch may leave the button in its
        // pressed state.
        EXPECT_FALSE(t.button->isHighlighted());
    }
}

TEST(Button, ShowsThePressedPictureOnlyWhileHeldOnIt) {
    ButtonOnStage t;
    SpriteFrame* normal = t.button->getNormalFrame();
    SpriteFrame* pressed = t.button->getPressedFrame();
    // Without this check two missing frames would let the comparisons below pass as null against
    // null.
    ASSERT_TRUE(normal && pressed);
    EXPECT_EQ(t.button->getContentSize(), Size(40, 20));
    t.harness.press({100, 100});
    EXPECT_EQ(t.button->getShownFrame(), pressed);
    t.harness.move({300, 300});
    EXPECT_EQ(t.button->getShownFrame(), normal);
    t.harness.move({100, 100});
    EXPECT_EQ(t.button->getShownFrame(), pressed);
    t.harness.release({100, 100});
    EXPECT_EQ(t.button->getShownFrame(), normal);
}

// Whether a layer under the button still hears the tap shows who claimed and swallowed it.
class TapCatcher : public Layer {
  public:
    static TapCatcher* create() { return makeAutoreleased<TapCatcher>(); }
    // Counts when a touch begins, so one tap adds one; returning true claims the touch for the
    // layer.
    bool onTouchBegan(Touch*) override {
        ++taps;
        return true;
    }
    int taps = 0;
};

TEST(Button, WhoGetsTheTap) {
    struct Case {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so an arrangement
        // reaches the stage through its argument.
        void (*arrange)(ButtonOnStage&);
        Vec2 tap;
        int buttonClicks;
        int layerTaps;
    };
    const Case cases[] = {
        {"on the button: swallowed", [](ButtonOnStage&) {}, {100, 100}, 1, 0},
        {"beside the button: passed on", [](ButtonOnStage&) {}, {150, 100}, 0, 1},
        {"hidden button", [](ButtonOnStage& t) { t.button->setVisible(false); }, {100, 100}, 0, 1},
        {"hidden parent",
         [](ButtonOnStage& t) {
             Node* holder = Node::create();
             // Removal drops the old parent's reference; this retain holds one for the gap until
             // the button has been added to the holder.
             t.button->retain();
             t.button->removeFromParent();
             holder->addChild(t.button);
             t.button->release();
             // The button's own visible flag stays on, so getting 0 clicks depends on the touch
             // check looking at its ancestors.
             holder->setVisible(false);
             t.scene->addChild(holder);
         },
         {100, 100},
         0,
         1},
        {"touches turned off", [](ButtonOnStage& t) { t.button->setTouchEnabled(false); }, {100, 100}, 0, 1},
        {"off the stage", [](ButtonOnStage& t) { t.button->removeFromParent(false); }, {100, 100}, 0, 1},
        {"back on the stage after a cleanup",
         [](ButtonOnStage& t) {
             t.button->retain();
             t.button->removeFromParent(true);
             // Nothing switches touches on again here: being added back must be enough for the
             // button to take the tap.
             t.scene->addChild(t.button);
             t.button->release();
         },
         {100, 100},
         1,
         0},
        {"clipped away by a panel",
         [](ButtonOnStage& t) {
             Layout* panel = Layout::create();
             panel->setContentSize({100, 100});  // x 0..100: the button's right half sticks out
             // The tap at x 110 is within the button's 80..120 but past the panel's 100, so
             // clipping has to limit touches and not just drawing.
             panel->setClippingEnabled(true);
             t.button->retain();
             t.button->removeFromParent();
             panel->addChild(t.button);
             t.button->release();
             t.scene->addChild(panel);
         },
         {110, 100},
         0,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonOnStage t;
        TapCatcher* layer = TapCatcher::create();
        layer->setTouchEnabled(true);
        // Order -1 puts the layer under the button although it is added later, so the button is
        // offered the tap first.
        t.scene->addChild(layer, -1);
        c.arrange(t);
        t.harness.tap(c.tap);
        EXPECT_EQ(t.clicks, c.buttonClicks);
        EXPECT_EQ(layer->taps, c.layerTaps);
    }
}

TEST(Button, AListenerMayRemoveTheButtonOrReplaceItself) {
    ButtonOnStage t;
    std::vector<std::string> calls;
    t.button->setClickListener([&](Widget* w) {
        calls.push_back("first");
        w->removeFromParent();
        // This replaces the listener that is still running. The tap in progress must not go on to
        // call the new one, which is why only "first" is expected.
        static_cast<Button*>(w)->setClickListener([&](Widget*) { calls.push_back("second"); });
    });
    t.harness.tap({100, 100});
    t.harness.frames(2);  // the button's last reference goes with the pool
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(Widgets, TouchEnabledTextAndImagesClickLikeButtons) {
    Harness harness;
    Scene* scene = stage(harness);
    addFrame("ui/logo.png", {0, 0, 60, 30});
    ImageView* image = ImageView::create("ui/logo.png", PictureSource::kFrame);
    Label* text = Label::create("Skip", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 28);
    image->setPosition(100, 100);
    text->setPosition(400, 100);
    scene->addChild(image);
    scene->addChild(text);
    std::vector<Widget*> clicked;
    // The casts give the braced list a single element type; without them the loop would not
    // compile.
    for (Widget* w : {static_cast<Widget*>(image), static_cast<Widget*>(text)}) {
        w->setClickListener([&](Widget* sender) { clicked.push_back(sender); });
    }

    harness.tap({100, 100});
    harness.tap({400, 100});
    EXPECT_TRUE(clicked.empty()) << "text and images take no touches until asked";

    image->setTouchEnabled(true);
    text->setTouchEnabled(true);
    harness.tap({100, 100});
    harness.tap({400, 100});
    harness.press({400, 100});
    // Releases a full text width to the right of the press at the label's centre, half a width
    // past its edge, so this touch must not add a third entry.
    harness.release({400 + text->getContentSize().width, 100});
    EXPECT_EQ(clicked, (std::vector<Widget*>{image, text}));
}

TEST(ImageView, TakesItsPictureSizeFromAFrameOrAFile) {
    Harness harness;
    TempFolder folder("ke_image_view");
    // Built from a list of characters because a C string would end at the first zero byte.
    std::string png = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                       0,      0,   64,  0,   0,    0,    32,     8,    6, 0, 0, 0,  0,   0,   0,   0};
    const std::string file = folder.write("picture.png", png);
    // The stored rectangle is 30x10 but the original size is 50x40, and the widget must report the
    // original.
    addFrame("trimmed.png", {0, 0, 30, 10}, false, {2, 1}, {50, 40});

    EXPECT_EQ(ImageView::create(file)->getContentSize(), Size(64, 32));
    EXPECT_EQ(ImageView::create("trimmed.png", PictureSource::kFrame)->getContentSize(), Size(50, 40));

    // An unknown frame still gives a widget, so callers need no null check: it has an empty size,
    // draws nothing and leaves the name in the log.
    ImageView* missing = ImageView::create("nowhere.png", PictureSource::kFrame);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size());
    EXPECT_TRUE(harness.log().contains("nowhere.png"));
    RecordingRenderer renderer;
    renderer.render(missing);
    EXPECT_TRUE(renderer.pictures.empty());
}

TEST(LoadingBar, ClampsItsPercent) {
    Harness harness;
    const std::pair<float, float> cases[] = {{-5, 0},    {0, 0},     {42.5f, 42.5f},
                                             {100, 100}, {150, 100}, {std::nanf(""), 0}};
    // One bar serves all the cases, so the order matters: NaN follows 150, which left 100, and
    // reading 0 shows that NaN is turned into 0 and not ignored.
    LoadingBar* bar = LoadingBar::create();
    for (const auto& [given, kept] : cases) {
        bar->setPercent(given);
        EXPECT_EQ(bar->getPercent(), kept) << given;
    }
}

TEST(LoadingBar, DrawsTheFilledPartOfItsPicture) {
    Harness harness;
    addFrame("bar.png", {10, 20, 200, 16});
    addFrame("bar_turned.png", {10, 20, 16, 200}, true);  // shown 200 wide, stored a quarter turned
    struct Case {
        const char* name;
        const char* frame;
        BarDirection direction;
        float percent;
        Rect source;
        Rect dest;
    };
    // At 25 percent from the right, 50 of the 200 units are shown: the destination starts at 200 -
    // 50 = 150 and the source at 10 + 150 = 160. In the turned frame the shown width runs along
    // the stored height, so the same part starts at y 20 + 150 = 170 and is 16 wide and 50 high.
    const Case cases[] = {
        {"half from the left", "bar.png", BarDirection::kLeftToRight, 50, {10, 20, 100, 16}, {0, 0, 100, 16}},
        {"quarter from the right",
         "bar.png",
         BarDirection::kRightToLeft,
         25,
         {160, 20, 50, 16},
         {150, 0, 50, 16}},
        {"full", "bar.png", BarDirection::kLeftToRight, 100, {10, 20, 200, 16}, {0, 0, 200, 16}},
        {"turned, half from the left",
         "bar_turned.png",
         BarDirection::kLeftToRight,
         50,
         {10, 20, 16, 100},
         {0, 0, 100, 16}},
        {"turned, quarter from the right",
         "bar_turned.png",
         BarDirection::kRightToLeft,
         25,
         {10, 170, 16, 50},
         {150, 0, 50, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadingBar* bar = LoadingBar::create(c.frame, PictureSource::kFrame, c.percent);
        bar->setDirection(c.direction);
        bar->setAnchorPoint({0, 0});
        RecordingRenderer renderer;
        renderer.render(bar);
        // Stops the case here when nothing was drawn, since the next lines read the first picture.
        ASSERT_EQ(renderer.pictures.size(), 1u);
        EXPECT_EQ(renderer.pictures[0].sourceRect, c.source);
        EXPECT_EQ(renderer.pictures[0].destRect, c.dest);
    }
    RecordingRenderer renderer;
    renderer.render(LoadingBar::create("bar.png", PictureSource::kFrame, 0));
    EXPECT_TRUE(renderer.pictures.empty()) << "an empty bar draws nothing";
}

TEST(Layout, PaintsItsBackgroundAndClipsItsChildren) {
    Harness harness;
    addFrame("dot.png", {0, 0, 4, 4});
    Layout* panel = Layout::create();
    panel->setContentSize({50, 30});
    panel->addChild(ImageView::create("dot.png", PictureSource::kFrame));
    RecordingRenderer plain;
    plain.render(panel);
    EXPECT_TRUE(plain.rects.empty());
    EXPECT_EQ(plain.pictureClipDepths, std::vector<int>{0});

    panel->setBackgroundColor({0, 0, 0, 128});
    panel->setClippingEnabled(true);
    // A fresh recorder keeps the first render out of the counts, so exactly one rectangle and one
    // picture belong to the clipped pass.
    RecordingRenderer clipped;
    clipped.render(panel);
    ASSERT_EQ(clipped.rects.size(), 1u);
    EXPECT_EQ(clipped.rects[0].local, Rect(0, 0, 50, 30));
    EXPECT_EQ(clipped.pictureClipDepths, std::vector<int>{1});
    EXPECT_EQ(clipped.clipDepth, 0) << "every clip is popped";
}

}  // namespace
}  // namespace ke
