// A scene file with every node kind: each child is found by name as its kind, with the attributes
// the file gives it; touchable text reports clicks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/sprite_sheet.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace ke {
namespace {

// KE_SOURCE_DIR is a macro that has to expand to a string literal, the root of the source tree.
const std::string kFixtures = std::string(KE_SOURCE_DIR) + "/tests/engine/ui/fixtures";

// Loads the same scene file anew for each test. If a step of SetUp fails, its ASSERT stops the
// test body from running, so the tests can use root_ without checking it.
class EveryKind : public ::testing::Test {
  protected:
    // The order matters: the search path makes the fixture files findable, and the sheet's frames
    // have to be loaded before the scene that refers to them by name. Clearing the log in between
    // leaves only what the scene itself has to say.
    void SetUp() override {
        searchPaths_ = Files::get().getSearchPaths();
        Files::get().addSearchPath(kFixtures);
        ASSERT_TRUE(loadSpriteSheet("sheets/ui.plist"));
        harness_.log().clear();
        root_ = SceneFile::createNode("every_kind.csb");
        ASSERT_NE(root_, nullptr);
    }
    // Files::get() is shared by the whole process, so the added path would stay for later tests.
    // GoogleTest calls TearDown even after a failed ASSERT in SetUp, so the old paths must be
    // saved before the first one.
    void TearDown() override { Files::get().setSearchPaths(searchPaths_); }

    template <typename T>
    T* child(const char* name) const {
        // Gives null both for a missing name and for a node of another kind. The check here is an
        // EXPECT because ASSERT cannot be used in a function that returns a value; callers need
        // their own ASSERT before they use the result.
        T* node = root_->getChildByName<T>(name);
        EXPECT_NE(node, nullptr) << name << " missing or of another kind";
        return node;
    }

    testing::Harness harness_;
    std::vector<std::string> searchPaths_;
    Node* root_ = nullptr;
};

TEST_F(EveryKind, LoadsWithoutAComplaint) {
    // The streamed message is evaluated only when the check fails, so lines()[0] is not read from
    // an empty log.
    EXPECT_TRUE(harness_.log().lines().empty()) << harness_.log().lines()[0];
    EXPECT_EQ(root_->getName(), "root");
    EXPECT_EQ(root_->getTag(), 100);
    EXPECT_EQ(root_->getContentSize(), Size(400, 300));
    EXPECT_EQ(root_->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(root_->getPosition(), Vec2(512, 384));
    // Drawing order follows z, then the file's order.
    const std::vector<Node*>& children = root_->getChildren();
    // Counts direct children only; the list's entries and the panel's head hang one level further
    // down. node_start has z 3 and sorts to the end.
    ASSERT_EQ(children.size(), 12u);
    EXPECT_EQ(children.front()->getName(), "sprite_panel_top");
    EXPECT_EQ(children[1]->getName(), "sprite_file");
    EXPECT_EQ(children.back()->getName(), "node_start");
}

TEST_F(EveryKind, CommonAttributesReachThePlainNode) {
    Node* node = child<Node>("node_start");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getPosition(), Vec2(100, 50));
    EXPECT_EQ(node->getTag(), 7);
    EXPECT_EQ(node->getLocalZOrder(), 3);
    EXPECT_EQ(node->getRotation(), 30);
    EXPECT_EQ(node->getScaleX(), 2);
    EXPECT_EQ(node->getScaleY(), 2);
    EXPECT_EQ(node->getOpacity(), 128);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getColor(), (Color3B{255, 128, 0}));
}

TEST_F(EveryKind, PictureKindsTakeTheirFramesAndSizes) {
    auto* top = child<Sprite>("sprite_panel_top");
    ASSERT_NE(top, nullptr);
    // Compares pointers: the sprite has to share the cached frame, not hold an equal one of its
    // own.
    EXPECT_EQ(top->getSpriteFrame(), SpriteFrameCache::get().getSpriteFrameByName("ui/btn_equip.png"));
    // The content size is the frame's size before scaling. With scales of 0.5 and 3 the sprite
    // covers 13x48, yet this still reads 26x16.
    EXPECT_EQ(top->getContentSize(), Size(26, 16));
    EXPECT_EQ(top->getAnchorPoint(), Vec2(0.5f, 1));
    EXPECT_EQ(top->getScaleX(), 0.5f);
    EXPECT_EQ(top->getScaleY(), 3);

    auto* file = child<Sprite>("sprite_file");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->getContentSize(), Size(64, 32));  // the whole picture
    EXPECT_TRUE(file->isFlippedX());

    auto* image = child<ImageView>("image_logo");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPictureFrame(), SpriteFrameCache::get().getSpriteFrameByName("ui/btn_turned.png"));
    EXPECT_EQ(image->getContentSize(), Size(20, 10));
    EXPECT_TRUE(image->isTouchEnabled());

    auto* back = child<Button>("btn_back");
    ASSERT_NE(back, nullptr);
    // The two pictures are different frames, so a loader that swapped them or used one for both
    // would fail here.
    EXPECT_EQ(back->getNormalFrame(), SpriteFrameCache::get().getSpriteFrameByName("ui/btn_equip.png"));
    EXPECT_EQ(back->getPressedFrame(), SpriteFrameCache::get().getSpriteFrameByName("ui/btn_turned.png"));
    EXPECT_TRUE(back->isTouchEnabled());
    auto* fileButton = child<Button>("btn_file");
    ASSERT_NE(fileButton, nullptr);
    EXPECT_EQ(fileButton->getContentSize(), Size(64, 32));
    // One button with touch on and one with it off show that the flag comes from the file and is
    // not fixed for the kind.
    EXPECT_FALSE(fileButton->isTouchEnabled());

    auto* bar = child<LoadingBar>("loadingbar_info");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getPercent(), 100);  // 140 clamped
    EXPECT_EQ(bar->getDirection(), BarDirection::kRightToLeft);
    // The size is that of the whole picture, 26x16, like the sprite that uses a frame of this size
    // above.
    EXPECT_EQ(bar->getContentSize(), Size(26, 16));
}

TEST_F(EveryKind, TextKindsMeasureTheirText) {
    auto* skip = child<Label>("TextSkip");
    ASSERT_NE(skip, nullptr);
    EXPECT_EQ(skip->getString(), "Skip");
    EXPECT_EQ(skip->getFontSize(), 28);
    EXPECT_EQ(skip->getHorizontalAlignment(), TextAlign::kLeft);
    EXPECT_EQ(skip->getColor(), (Color3B{0x20, 0xff, 0x40}));
    EXPECT_TRUE(skip->isTouchEnabled());
    // Compared with a fresh measurement in the same font and size, so no glyph widths are written
    // down here. The width check after it is needed because two failed measurements of zero would
    // also be equal.
    EXPECT_EQ(skip->getContentSize(), measureText("Skip", skip->getFontFile(), 28));
    EXPECT_GT(skip->getContentSize().width, 0);

    auto* score = child<BitmapLabel>("text_score");
    ASSERT_NE(score, nullptr);
    ASSERT_NE(score->getFont(), nullptr);
    EXPECT_EQ(score->getString(), "+12");
    EXPECT_EQ(score->getHorizontalAlignment(), TextAlign::kRight);
    // The bitmap font does its own measuring; the ASSERT above keeps this line from using a null
    // font.
    EXPECT_EQ(score->getContentSize(), score->getFont()->measure("+12"));
    EXPECT_GT(score->getContentSize().width, 0);
}

TEST_F(EveryKind, ContainersHoldTheirChildren) {
    auto* list = child<ListView>("list_mini_game");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getDirection(), ListDirection::kHorizontal);
    EXPECT_EQ(list->getItemSpacing(), 6);
    EXPECT_FALSE(list->isScrollingEnabled());
    EXPECT_FALSE(list->isClippingEnabled());
    EXPECT_EQ(list->getContentSize(), Size(200, 40));
    // Has to be an ASSERT, since the loop below uses getItem(i) for all three without a null
    // check.
    ASSERT_EQ(list->getItemCount(), 3u);
    const char* order[] = {"entry_1", "entry_2", "entry_3"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(list->getItem(i)->getName(), order[i]);
        // Eight points wide each, six apart, left to right.
        EXPECT_NEAR(list->getItem(i)->getBoundingBox().getMinX(), 14.0f * static_cast<float>(i), 1e-3);
    }

    auto* panel = child<Layout>("Panel_1");
    ASSERT_NE(panel, nullptr);
    // Whether there is a background is a separate state from its colour: this panel has one at
    // alpha 0x80, about half, and panel_timer below has none at all.
    EXPECT_TRUE(panel->hasBackgroundColor());
    EXPECT_EQ(panel->getBackgroundColor(), (Color4B{0x10, 0x20, 0x30, 0x80}));
    EXPECT_TRUE(panel->isClippingEnabled());
    // Asked of the panel and not through child(), which looks under root_.
    EXPECT_NE(panel->getChildByName<Sprite>("head"), nullptr);
    auto* timer = child<Layout>("panel_timer");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getContentSize(), Size(50, 20));
    EXPECT_FALSE(timer->hasBackgroundColor());
}

TEST_F(EveryKind, TouchableTextReportsAClick) {
    Scene* scene = Scene::create();
    // The tree has to be in the running scene before a tap can reach it. The path given to tapNode
    // starts at the loaded root's own name, "root", and not at the scene.
    scene->addChild(root_);
    harness_.run(scene);
    int clicks = 0;
    child<Label>("TextSkip")->setClickListener([&](Widget*) { ++clicks; });
    EXPECT_TRUE(harness_.tapNode("root/TextSkip"));
    EXPECT_EQ(clicks, 1);
}

TEST(SceneFileKinds, MissingPicturesAndFontsLeaveEmptyWidgetsWithOneLineEach) {
    testing::Harness harness;
    const char* text = R"(<scene><node>
<image name="i" frame="ui/none.png"/>
<button name="b" normal="ui/none.png" pressed="ui/none_pressed.png"/>
<loadingbar name="l" file="none.png" percent="50"/>
<text name="t" font="fonts/none.ttf" text="Hello"/>
<bmtext name="m" font="fonts/none.fnt" text="12"/>
</node></scene>)";
    Node* root = SceneFile::createNodeFromText(text, "gaps.csb");
    ASSERT_NE(root, nullptr);
    const char* expected[] = {"gaps.csb:2: no sprite frame \"ui/none.png\"",
                              "gaps.csb:3: no sprite frame \"ui/none.png\"",
                              "gaps.csb:3: no sprite frame \"ui/none_pressed.png\"",
                              "gaps.csb:4: no picture file \"none.png\"",
                              "gaps.csb:5: no font file \"fonts/none.ttf\"",
                              "gaps.csb:6: no bitmap-font file \"fonts/none.fnt\""};
    ASSERT_EQ(harness.log().lines().size(), std::size(expected)) << harness.log().lines().back();
    for (size_t i = 0; i < std::size(expected); ++i) {
        // rfind with position 0 tests whether the line starts with the text, so a message may go
        // on after the part given here.
        EXPECT_EQ(harness.log().lines()[i].rfind(expected[i], 0), 0u) << harness.log().lines()[i];
    }
    // Each widget still exists under its name and keeps its other attributes, such as the percent
    // and the strings, so code that looks it up does not meet a null.
    EXPECT_EQ(root->getChildByName<ImageView>("i")->getPictureFrame(), nullptr);
    EXPECT_EQ(root->getChildByName<Button>("b")->getNormalFrame(), nullptr);
    EXPECT_EQ(root->getChildByName<LoadingBar>("l")->getPercent(), 50);
    EXPECT_EQ(root->getChildByName<Label>("t")->getString(), "Hello");
    EXPECT_EQ(root->getChildByName<BitmapLabel>("m")->getString(), "12");
}

}  // namespace
}  // namespace ke
