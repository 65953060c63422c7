/*
 * Drives a ListView with simulated touches and clock frames, then checks the events, offsets and
 * item boxes that result. ListOnStage builds a vertical list in a running scene and turns both
 * list callbacks into strings, so a test can compare one ordered event log. Touches go in through
 * the harness at world points, while offsets and boxes are read in the list's own coordinates,
 * with y growing upward. The layout test builds its list by hand because it needs a horizontal
 * one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "engine/ui/widgets.h"
#include "test_widgets_support.h"

namespace ke {
namespace {

using testing::Harness;
using namespace widget_tests;

enum class ItemKind { kPlainNode, kTouchImage };

// A 100x100 vertical list at (200, 200) with five 100x40 items 10 apart (content 240 long). At
// the start, item 0 shows at world y 260..300 and item 1 at 210..250; the rest is scrolled out
// below the list's bottom edge (y 200).
struct ListOnStage {
    // Must stay declared above scene: members are initialised in order, and stage(harness) needs a
    // finished harness.
    Harness harness;
    Scene* scene = stage(harness);
    ListView* list = ListView::create();
    std::vector<std::string> events;
    int clicks = 0;

    // The listeners capture this, so the object has to stay where it was built; the callbacks of a
    // copy would still write into the first one.
    explicit ListOnStage(ItemKind kind = ItemKind::kPlainNode, int count = 5) {
        addFrame("item.png", {0, 0, 100, 40});
        list->setContentSize({100, 100});
        list->setPosition(200, 200);
        list->setItemSpacing(10);
        for (int i = 0; i < count; ++i) {
            list->pushBackCustomItem(makeItem(kind));
        }
        list->setSelectionListener([this](ListView* sender, ListSelection s) {
            EXPECT_EQ(sender, list);
            events.push_back((s == ListSelection::kStart ? "start " : "end ") +
                             std::to_string(sender->getCurSelectedIndex()));
        });
        list->setScrollListener([this](ListView*, const Vec2& offset) {
            char text[32];
            // %g drops trailing zeros, so an offset of -110 becomes "scroll -110", the form used
            // in the expected lists. A negative zero would print as "scroll -0" and not match
            // "scroll 0".
            std::snprintf(text, sizeof text, "scroll %g", offset.y);
            events.push_back(text);
        });
        scene->addChild(list);
    }

    // Both kinds are 100x40, so the same touch points fit either. The image takes touches itself,
    // which shows whether the list still hears a press that begins on such a child.
    Node* makeItem(ItemKind kind) {
        if (kind == ItemKind::kTouchImage) {
            ImageView* image = ImageView::create("item.png", PictureSource::kFrame);
            image->setTouchEnabled(true);
            image->setClickListener([this](Widget*) { ++clicks; });
            return image;
        }
        Node* node = Node::create();
        node->setContentSize({100, 40});
        return node;
    }
};

// These points fit the starting offset; after a scroll another item may lie under them. kBetween01
// is in the gap at y 250..260. kOnClippedItem2 is inside item 2 (y 160..200) but below the list's
// edge at 200.
constexpr Vec2 kOnItem0{250, 280};
constexpr Vec2 kOnItem1{250, 230};
constexpr Vec2 kBetween01{250, 255};
constexpr Vec2 kOnClippedItem2{250, 180};

TEST(ListView, SelectionAndScrollEventsFromTouchSequences) {
    enum Op { kPress, kMove, kRelease, kCancel };
    struct Step {
        Op op;
        Vec2 at;
    };
    struct Case {
        const char* name;
        bool scrolling;
        std::vector<Step> steps;
        std::vector<std::string> events;
        int clicks;  // when the items are touch-enabled images
    };
    // The offset follows the whole distance from the press point, so the slack before the
    // threshold is not lost: from y 280, the move to 290 is too short to scroll, 310 gives -140 +
    // 30 = -110 and 315 gives -105. Dragging 30 the other way would give -170 and is held at -140.
    // With scrolling off, even the 50-point trip to item 1 does not abandon the selection; the
    // release point decides.
    const Case cases[] = {
        {"tap an item", true, {{kPress, kOnItem1}, {kRelease, kOnItem1}}, {"start 1", "end 1"}, 1},
        {"a wobble under the threshold is still a tap",
         true,
         {{kPress, kOnItem0}, {kMove, {255, 283}}, {kRelease, {255, 283}}},
         {"start 0", "end 0"},
         1},
        {"a drag scrolls and abandons the selection",
         true,
         {{kPress, kOnItem0},
          {kMove, {250, 290}},
          {kMove, {250, 310}},
          {kMove, {250, 315}},
          {kRelease, {250, 315}}},
         {"start 0", "scroll -110", "scroll -105"},
         0},
        {"a drag past the start stays clamped and still reports",
         true,
         {{kPress, kOnItem0}, {kMove, {250, 250}}, {kRelease, {250, 250}}},
         {"start 0", "scroll -140"},
         0},
        {"cancelled", true, {{kPress, kOnItem1}, {kCancel, kOnItem1}}, {"start 1"}, 0},
        {"between items: nothing selected, but it scrolls",
         true,
         {{kPress, kBetween01}, {kMove, {250, 275}}, {kRelease, kBetween01}},
         {"scroll -120"},
         0},
        {"on an item clipped out of view",
         true,
         {{kPress, kOnClippedItem2}, {kRelease, kOnClippedItem2}},
         {},
         0},
        {"without scrolling, released on another item",
         false,
         {{kPress, kOnItem0}, {kMove, kOnItem1}, {kRelease, kOnItem1}},
         {"start 0"},
         0},
        {"without scrolling, dragged away and back",
         false,
         {{kPress, kOnItem0}, {kMove, kOnItem1}, {kMove, kOnItem0}, {kRelease, kOnItem0}},
         {"start 0", "end 0"},
         1},
    };
    for (ItemKind kind : {ItemKind::kPlainNode, ItemKind::kTouchImage}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (kind == ItemKind::kPlainNode ? " (plain items)" : " (images)"));
            // A new stage for each case, so neither the offset nor the recorded events carry over.
            ListOnStage t(kind);
            t.list->setScrollingEnabled(c.scrolling);
            for (const Step& s : c.steps) {
                switch (s.op) {
                    case kPress:
                        t.harness.press(s.at);
                        break;
                    case kMove:
                        t.harness.move(s.at);
                        break;
                    case kRelease:
                        t.harness.release(s.at);
                        break;
                    case kCancel:
                        t.harness.cancel(s.at);
                        break;
                }
            }
            EXPECT_EQ(t.events, c.events);
            // Plain nodes have no click listener, so their count stays 0 whatever the case
            // expects.
            if (kind == ItemKind::kTouchImage) {
                EXPECT_EQ(t.clicks, c.clicks);
            }
        }
    }
}

// No frame runs between a change and its check, so the layout has to be up to date as soon as a
// setter or an insert returns.
TEST(ListView, LaysItemsOutFromTheStartWithSpacingAndCentredAcross) {
    Harness harness;
    ListView* list = ListView::create();
    list->setContentSize({300, 60});
    list->setDirection(ListDirection::kHorizontal);
    list->setItemSpacing(5);
    Node* wide = Node::create();
    wide->setContentSize({100, 20});
    Node* scaled = Node::create();  // anchor at its centre, scaled twice: a 40x40 box
    scaled->setContentSize({20, 20});
    scaled->setAnchorPoint({0.5f, 0.5f});
    scaled->setScale(2);
    list->pushBackCustomItem(wide);
    list->pushBackCustomItem(scaled);
    // Across the list, (60 - 20) / 2 = 20 and (60 - 40) / 2 = 10; along it, the second box starts
    // at 100 + 5. The doubled node is placed by its scaled box, not by its anchor point or its
    // 20x20 content size.
    EXPECT_EQ(wide->getBoundingBox(), Rect(0, 20, 100, 20));
    EXPECT_EQ(scaled->getBoundingBox(), Rect(105, 10, 40, 40));

    list->setDirection(ListDirection::kVertical);
    // 65 points of content in a 60-point list: the inner container is 65 high, its top shown.
    EXPECT_EQ(list->getOffset(), Vec2(0, -5));
    // Now x is centred, (300 - 100) / 2 = 100, and y counts down from the top of the container: 65
    // - 20 = 45, then 45 - 5 - 40 = 0.
    EXPECT_EQ(wide->getBoundingBox(), Rect(100, 45, 100, 20)) << "the first item at the top";
    EXPECT_EQ(scaled->getBoundingBox(), Rect(130, 0, 40, 40));

    Node* first = Node::create();
    first->setContentSize({300, 10});
    list->insertCustomItem(first, 0);
    EXPECT_EQ(list->getItems(), (std::vector<Node*>{first, wide, scaled}));
    // The container grows by 10 + 5 to 80, so the new item sits at 80 - 10 = 70 and the older ones
    // keep their y. The offset becomes 60 - 80 = -20, which keeps the start of the list in view.
    EXPECT_EQ(first->getBoundingBox().origin.y, 70);
    EXPECT_EQ(wide->getBoundingBox().origin.y, 45);
    EXPECT_EQ(list->getOffset(), Vec2(0, -20));
}

TEST(ListView, ContentShorterThanTheListStartsAtTheTopAndDoesNotMove) {
    ListOnStage t(ItemKind::kPlainNode, 1);
    const Vec2 start = t.list->getOffset();
    Node* item = t.list->getItem(0);
    // The container is at least as high as the list, so a single 40-high item sits at 100 - 40 =
    // 60 and the offset has no room to move. The 40-point drag below still counts as a scroll and
    // reports the unchanged offset.
    EXPECT_EQ(item->getBoundingBox().origin.y, 60);
    t.harness.press({250, 280});
    t.harness.move({250, 240});
    t.harness.release({250, 240});
    EXPECT_EQ(t.list->getOffset(), start);
    // The drag still ended the selection for whoever shrank the pressed item.
    EXPECT_EQ(t.events, (std::vector<std::string>{"start 0", "scroll 0"}));
}

// The index follows the node: removing item 0 takes it from 1 to 0, inserting there takes it back
// to 1, and removing the selected node itself resets it to -1.
TEST(ListView, RemovingItemsKeepsTheSelectionOnTheSameItem) {
    ListOnStage t;
    t.harness.tap(kOnItem1);
    ASSERT_EQ(t.list->getCurSelectedIndex(), 1);
    // Holds a reference so that the node outlives its removal and can be asked for its parent at
    // the end.
    const RefPtr<Node> selected = t.list->getItem(1);

    t.list->removeItem(0);
    EXPECT_EQ(t.list->getCurSelectedIndex(), 0);
    EXPECT_EQ(t.list->getItem(0), selected.get());
    t.list->insertCustomItem(Node::create(), 0);
    EXPECT_EQ(t.list->getCurSelectedIndex(), 1);
    t.list->removeItem(1);
    EXPECT_EQ(t.list->getCurSelectedIndex(), -1);
    EXPECT_EQ(t.list->getItemCount(), 4u);
    EXPECT_EQ(selected->getParent(), nullptr);
}

TEST(ListView, OutOfRangeIndicesLogAndDoNothing) {
    ListOnStage t;
    const std::vector<Node*> before = t.list->getItems();
    // Drops whatever the set-up logged, so the four lines counted below are one for each bad
    // index.
    t.harness.log().clear();
    t.list->removeItem(5);
    t.list->insertCustomItem(Node::create(), 7);
    EXPECT_EQ(t.list->getItem(9), nullptr);
    t.list->jumpToItem(5);
    EXPECT_EQ(t.list->getItems(), before);
    EXPECT_EQ(t.harness.log().lines().size(), 4u);
    EXPECT_TRUE(t.harness.log().contains("out of range"));

    // A node that already has a parent and a null are both refused, leaving the items as they
    // were.
    Node* owned = Node::create();
    t.scene->addChild(owned);
    t.list->pushBackCustomItem(owned);
    t.list->pushBackCustomItem(nullptr);
    EXPECT_EQ(t.list->getItems(), before);

    t.list->removeAllItems();
    t.harness.log().clear();
    t.list->removeLastItem();
    EXPECT_EQ(t.list->getItemCount(), 0u);
    EXPECT_EQ(t.harness.log().lines().size(), 1u);
}

// The selection belongs to the pressed node, not to the place. Once that node is gone, the release
// must not select or click whichever item now lies under the finger.
TEST(ListView, AnItemRemovedWhilePressedIsNotSelected) {
    ListOnStage t(ItemKind::kTouchImage);
    t.harness.press(kOnItem0);
    t.list->removeItem(0);  // the kill feed drops its oldest line on a timer
    t.harness.release(kOnItem0);
    EXPECT_EQ(t.events, std::vector<std::string>{"start 0"});
    EXPECT_EQ(t.clicks, 0);
}

TEST(ListView, JumpsAndScrollsToAnItemOnTheGameClock) {
    ListOnStage t;
    // The list height less the content, 100 - 240. Each item further on adds 40 + 10 = 50, so item
    // 4 would need +200, but the content ends at +140, where the offset is 0.
    const float top = -140;  // container y with item 0 at the top
    t.list->jumpToItem(1);
    EXPECT_EQ(t.list->getOffset().y, top + 50);
    t.list->jumpToItem(4);
    EXPECT_EQ(t.list->getOffset().y, top + 140) << "clamped to the end of the content";

    t.list->jumpToItem(0);
    // Half a second is 30 harness frames, so 15 frames cover half of the +100 that item 2 needs.
    // The 5 frames after the end show that the scroll does not run on.
    t.list->scrollToItem(2, 0.5f);
    t.harness.frames(15);
    EXPECT_NEAR(t.list->getOffset().y, top + 50, 0.01);
    t.harness.frames(15);
    EXPECT_NEAR(t.list->getOffset().y, top + 100, 0.01);
    t.harness.frames(5);
    EXPECT_NEAR(t.list->getOffset().y, top + 100, 0.01);

    t.list->scrollToItem(0, 0.5f);
    t.harness.frames(10);
    t.harness.press(kOnItem1);  // a finger stops the scroll where it is
    const float held = t.list->getOffset().y;
    // Longer than the 20 frames the scroll had left, so one still running would show.
    t.harness.frames(30);
    EXPECT_EQ(t.list->getOffset().y, held);
    t.harness.release(kOnItem1);
}

TEST(ListView, ClipsWhatItDraws) {
    ListOnStage t(ItemKind::kTouchImage, 2);
    RecordingRenderer renderer;
    renderer.render(t.list);
    // Both images are drawn one clip level deep, and the level is back at 0 afterwards, so the
    // list undoes the clip it sets.
    EXPECT_EQ(renderer.pictureClipDepths, (std::vector<int>{1, 1}));
    EXPECT_EQ(renderer.clipDepth, 0);
}

}  // namespace
}  // namespace ke
