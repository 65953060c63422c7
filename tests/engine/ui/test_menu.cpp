/*
 * Checks how menu items answer touches: when one activates, which picture it shows, and which
 * touches the menu leaves to the nodes beneath it. Tests that need a toggle share SwitchOnStage,
 * whose callback records the state it reads at the moment it is called. A touch has to begin and
 * end on the same enabled item to activate it, and a cancel ends it without effect. Bad arguments
 * are checked through the harness log, one line for each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "engine/ui/menu.h"
#include "test_widgets_support.h"

namespace ke {
namespace {

using testing::Harness;
using namespace widget_tests;

const char* const kOn = "ui/menu_item_open.png";
const char* const kOff = "ui/menu_item_close.png";

// A music switch (60x30, centred on (100, 100)) in a menu at the origin, as the settings overlay
// builds it.
struct SwitchOnStage {
    Harness harness;
    Scene* scene = stage(harness);
    MenuItemToggle* toggle = nullptr;
    Menu* menu = nullptr;
    std::vector<std::string> calls;

    SwitchOnStage() {
        addFrame(kOn, {0, 0, 60, 30});
        addFrame(kOff, {60, 0, 60, 30});
        // The callback reads toggle through this when a tap arrives, by which time the assignment
        // is done. It has to be given the toggle itself, not the image item that was showing.
        toggle = MenuItemToggle::create(
            MenuItemImage::create(kOn, kOn), MenuItemImage::create(kOff, kOff), [this](MenuItem* item) {
                EXPECT_EQ(item, toggle);
                calls.push_back("toggled to " + std::to_string(toggle->getSelectedIndex()));
            });
        toggle->setPosition(100, 100);
        menu = Menu::create({toggle});
        scene->addChild(menu);
    }
};

// The switch covers x 70..130 and y 85..115, so all three taps land on it. Three flips from 0 end
// at 1, and the item that is not selected is hidden.
TEST(Menu, ATapTogglesBeforeTheCallbackReadsTheState) {
    SwitchOnStage t;
    EXPECT_EQ(t.toggle->getSelectedIndex(), 0);
    t.harness.tap({100, 100});
    t.harness.tap({125, 110});
    t.harness.tap({100, 100});
    EXPECT_EQ(t.calls, (std::vector<std::string>{"toggled to 1", "toggled to 0", "toggled to 1"}));
    EXPECT_FALSE(t.toggle->getItem(0)->isVisible());
    EXPECT_TRUE(t.toggle->getItem(1)->isVisible());
}

TEST(Menu, OnlyATouchThatEndsOnTheItemActivatesIt) {
    enum class End { kRelease, kCancel };
    struct Case {
        const char* name;
        Vec2 press;
        Vec2 endAt;
        End end;
        // Doubles as the expected index, since one activation takes the toggle from 0 to 1.
        int calls;
    };
    // x 200 is outside the switch's 70..130. The last case shows that a touch which began
    // elsewhere cannot activate the item by ending on it.
    const Case cases[] = {
        {"released on it", {100, 100}, {110, 95}, End::kRelease, 1},
        {"released beside it", {100, 100}, {200, 100}, End::kRelease, 0},
        {"cancelled", {100, 100}, {100, 100}, End::kCancel, 0},
        {"pressed beside it", {200, 100}, {100, 100}, End::kRelease, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwitchOnStage t;
        t.harness.press(c.press);
        if (c.end == End::kRelease) {
            t.harness.release(c.endAt);
        } else {
            t.harness.cancel(c.endAt);
        }
        EXPECT_EQ(t.calls.size(), static_cast<size_t>(c.calls));
        EXPECT_EQ(t.toggle->getSelectedIndex(), c.calls);
        EXPECT_FALSE(t.toggle->isHeld());
    }
}

// The item covers 30..70 both ways. Moving to x 150 brings back the normal picture without ending
// the touch, so returning to x 55 shows the held one again.
TEST(Menu, ShowsTheHeldPictureWhileTheFingerIsOnTheItem) {
    Harness harness;
    Scene* scene = stage(harness);
    addFrame("ui/go.png", {0, 0, 40, 40});
    addFrame("ui/go_down.png", {40, 0, 40, 40});
    MenuItemImage* item = MenuItemImage::create("ui/go.png", "ui/go_down.png");
    item->setPosition(50, 50);
    scene->addChild(Menu::create({item}));
    EXPECT_EQ(item->getContentSize(), Size(40, 40));
    EXPECT_EQ(item->getShownFrame(), item->getNormalFrame());
    harness.press({50, 50});
    EXPECT_EQ(item->getShownFrame(), item->getHeldFrame());
    harness.move({150, 50});
    EXPECT_EQ(item->getShownFrame(), item->getNormalFrame());
    harness.move({55, 50});
    EXPECT_EQ(item->getShownFrame(), item->getHeldFrame());
    harness.release({55, 50});
    EXPECT_EQ(item->getShownFrame(), item->getNormalFrame());
}

// Counts the touches that get as far as this layer, at their start, and claims each by returning
// true. A tap swallowed by the menu leaves taps unchanged.
class TapCatcher : public Layer {
  public:
    static TapCatcher* create() { return makeAutoreleased<TapCatcher>(); }
    bool onTouchBegan(Touch*) override {
        ++taps;
        return true;
    }
    int taps = 0;
};

TEST(Menu, SwallowsTouchesOnItsItemsAndPassesTheRestOn) {
    SwitchOnStage t;
    TapCatcher* below = TapCatcher::create();
    below->setTouchEnabled(true);
    // z -1 puts it beneath the menu, so it hears only what the menu lets through.
    t.scene->addChild(below, -1);
    // A second item drawn over the switch's right half, and a disabled one.
    int overCalls = 0;
    MenuItemImage* over = MenuItemImage::create(kOn, kOn, [&](MenuItem*) { ++overCalls; });
    // Covers x 100..160 and so shares 100..130 with the switch: x 120 is on both, x 80 on the
    // switch alone.
    over->setPosition(130, 100);
    t.menu->addItem(over);
    MenuItemImage* disabled = MenuItemImage::create(kOn, kOn, [&](MenuItem*) { ADD_FAILURE(); });
    disabled->setPosition(300, 300);
    disabled->setEnabled(false);
    t.menu->addItem(disabled);

    t.harness.tap({120, 100});  // on both: the one drawn on top
    EXPECT_EQ(overCalls, 1);
    EXPECT_TRUE(t.calls.empty());
    t.harness.tap({80, 100});
    EXPECT_EQ(t.calls.size(), 1u);
    EXPECT_EQ(below->taps, 0);
    // A disabled item and empty space both let the touch through, one count each. Turning the
    // whole menu off then lets through even the tap at x 80 that toggled before.
    t.harness.tap({300, 300});
    t.harness.tap({500, 500});
    EXPECT_EQ(below->taps, 2);

    t.menu->setEnabled(false);
    t.harness.tap({80, 100});
    EXPECT_EQ(t.calls.size(), 1u);
    EXPECT_EQ(below->taps, 3);
}

TEST(Menu, BadItemsAndIndicesLogAndChangeNothing) {
    SwitchOnStage t;
    t.harness.log().clear();
    // A toggle of two items has only the indices 0 and 1; anything else is logged and the
    // selection stays.
    t.toggle->setSelectedIndex(2);
    t.toggle->setSelectedIndex(-1);
    EXPECT_EQ(t.toggle->getSelectedIndex(), 0);
    EXPECT_EQ(t.harness.log().lines().size(), 2u);

    t.harness.log().clear();
    // A null item, the same item twice, and an item that already belongs to a toggle are each
    // refused with a null result and one log line.
    EXPECT_EQ(MenuItemToggle::create(MenuItemImage::create(kOn, kOn), nullptr), nullptr);
    MenuItem* same = MenuItemImage::create(kOn, kOn);
    EXPECT_EQ(MenuItemToggle::create(same, same), nullptr);
    EXPECT_EQ(MenuItemToggle::create(t.toggle->getItem(0), MenuItemImage::create(kOn, kOn)), nullptr);
    EXPECT_EQ(t.harness.log().lines().size(), 3u);

    t.harness.log().clear();
    // Unlike a bad toggle, a missing picture still gives an item, but one of zero size. The single
    // log line names the normal picture, so the empty held name must not be reported as well.
    MenuItemImage* missing = MenuItemImage::create("ui/not_loaded.png", "");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size());
    EXPECT_EQ(t.harness.log().lines().size(), 1u);
    EXPECT_TRUE(t.harness.log().contains("ui/not_loaded.png"));
}

}  // namespace
}  // namespace ke
