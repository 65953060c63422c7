// Broken and odd scene files: a missing or malformed file gives null and one log line naming the
// file, the line and the fault; content the loader does not know is skipped with one log line and
// the rest of the screen still loads.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"
#include "engine/testing/harness.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/timeline.h"

namespace ke {
namespace {

TEST(SceneFileFaults, MissingFileGivesNullAndNamesTheFile) {
    testing::Harness harness;
    // The tree and the timeline are asked for separately, so the same missing file is logged
    // twice, once for each call.
    EXPECT_EQ(SceneFile::createNode("no/such_scene.csb"), nullptr);
    EXPECT_EQ(SceneFile::createTimeline("no/such_scene.csb"), nullptr);
    ASSERT_EQ(harness.log().lines().size(), 2u);
    EXPECT_NE(harness.log().lines()[0].find("no/such_scene.csb"), std::string::npos);
}

// Reads each text twice, once for the tree and once for the timeline. Faults at file level fail
// both: a second <timeline> costs the tree as well, and a second root node costs the timeline.
TEST(SceneFileFaults, MalformedFilesGiveNullAndOneLineWithFileLineAndFault) {
    struct Case {
        const char* name;
        const char* text;
        const char* where;  // "file:line:" expected at the start of the line
        const char* fault;  // a word of the fault
    };
    const Case cases[] = {
        {"empty", "", "broken.csb:1:", "malformed"},
        {"not xml", "just words", "broken.csb:1:", "malformed"},
        {"only a comment", "<!-- nothing -->", "broken.csb:1:", "malformed"},
        {"unclosed element", "<scene>\n  <node name=\"a\">\n  <sprite/>\n</scene>\n",
         "broken.csb:4:", "malformed"},
        {"bad attribute quoting", "<scene>\n\n  <node name=a/>\n</scene>", "broken.csb:3:", "malformed"},
        {"other root element", "<?xml version=\"1.0\"?>\n<layout/>", "broken.csb:2:", "<layout>"},
        {"two top elements", "<scene><node/></scene>\n<scene><node/></scene>", "broken.csb:2:", "<scene>"},
        {"no root node", "<scene>\n  <timeline/>\n</scene>", "broken.csb:1:", "no root node"},
        {"two root nodes", "<scene>\n  <node/>\n  <node/>\n</scene>", "broken.csb:3:", "second root node"},
        {"two timelines", "<scene><node/>\n<timeline/>\n<timeline/></scene>",
         "broken.csb:3:", "second <timeline>"},
        {"truncated", "<scene>\n  <node name=\"root\">\n    <sprite frame=\"a.png\"",
         "broken.csb:3:", "malformed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::Harness harness;
        EXPECT_EQ(SceneFile::createNodeFromText(c.text, "broken.csb"), nullptr);
        ASSERT_EQ(harness.log().lines().size(), 1u);
        const std::string& line = harness.log().lines()[0];
        // Position 0 makes this a starts-with test; the fault word may stand anywhere in the line.
        EXPECT_EQ(line.rfind(c.where, 0), 0u) << line;
        EXPECT_NE(line.find(c.fault), std::string::npos) << line;
        // Without this the line from the first read would be counted again after the second.
        harness.log().clear();
        EXPECT_EQ(SceneFile::createTimelineFromText(c.text, "broken.csb"), nullptr);
        EXPECT_EQ(harness.log().lines().size(), 1u);
    }
}

TEST(SceneFileFaults, UnknownOrUnreadableContentIsSkippedWithOneLineEach) {
    struct Case {
        const char* name;
        const char* node;   // the root node element
        const char* where;  // "file:line:" of the one log line
        const char* fault;  // a word of it
        std::function<void(Node*)> check;
    };
    // Each check looks for the default the node keeps when its attribute is refused: rotation 0,
    // scale 1, opacity 255, visible, anchor (0, 0). Values are not read in part or clamped:
    // "12deg" does not become 12, and an opacity of 300 does not become 255 by rounding down but
    // is dropped. A bad x leaves a good y in force, giving (0, 7).
    const Case cases[] = {
        {"unknown kind keeps its children", "<gadget name=\"g\">\n<node name=\"inner\"/></gadget>",
         "odd.csb:2:", "unknown node kind <gadget>",
         [](Node* root) {
             // The unknown kind becomes a plain node that takes the common attributes, so its name
             // still works for look-ups.
             EXPECT_EQ(root->getName(), "g");
             EXPECT_NE(root->getChildByName("inner"), nullptr);
         }},
        {"unknown attribute", "<node name=\"n\" shine=\"yes\" x=\"5\"/>", "odd.csb:2:", "shine",
         [](Node* root) { EXPECT_EQ(root->getPositionX(), 5); }},
        {"bad number", "<node x=\"left\" y=\"7\"/>", "odd.csb:2:", "x=\"left\"",
         [](Node* root) { EXPECT_EQ(root->getPosition(), Vec2(0, 7)); }},
        {"trailing junk", "<node rotation=\"12deg\"/>", "odd.csb:2:", "rotation",
         [](Node* root) { EXPECT_EQ(root->getRotation(), 0); }},
        {"not a finite number", "<node scale=\"nan\"/>", "odd.csb:2:", "scale",
         [](Node* root) { EXPECT_EQ(root->getScaleX(), 1); }},
        {"opacity out of range", "<node opacity=\"300\"/>", "odd.csb:2:", "0 to 255",
         [](Node* root) { EXPECT_EQ(root->getOpacity(), 255); }},
        {"bad flag", "<node visible=\"maybe\"/>", "odd.csb:2:", "visible",
         [](Node* root) { EXPECT_TRUE(root->isVisible()); }},
        {"bad anchor", "<node anchor=\"0.5\"/>", "odd.csb:2:", "anchor",
         [](Node* root) { EXPECT_EQ(root->getAnchorPoint(), Vec2(0, 0)); }},
        {"bad colour", "<node color=\"red\"/>", "odd.csb:2:", "color",
         [](Node* root) { EXPECT_EQ(root->getColor(), Color3B{}); }},
        {"missing frame gives an empty sprite", "<node>\n<sprite name=\"s\" frame=\"ui/none.png\"/></node>",
         "odd.csb:3:", "ui/none.png",
         [](Node* root) {
             auto* sprite = root->getChildByName<Sprite>("s");
             // An ASSERT inside a lambda leaves only the lambda, which is enough to protect the
             // next line.
             ASSERT_NE(sprite, nullptr);
             EXPECT_EQ(sprite->getSpriteFrame(), nullptr);
         }},
        {"missing picture gives an empty sprite", "<node>\n<sprite name=\"s\" file=\"none.png\"/></node>",
         "odd.csb:3:", "none.png", [](Node* root) { EXPECT_NE(root->getChildByName<Sprite>("s"), nullptr); }},
        {"timeline inside a node", "<node>\n<timeline/></node>", "odd.csb:3:", "timeline",
         [](Node* root) { EXPECT_EQ(root->getChildrenCount(), 0u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::Harness harness;
        const std::string text = std::string("<scene>\n") + c.node + "</scene>";
        Node* root = SceneFile::createNodeFromText(text, "odd.csb");
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(harness.log().lines().size(), 1u);
        const std::string& line = harness.log().lines()[0];
        EXPECT_EQ(line.rfind(c.where, 0), 0u) << line;
        EXPECT_NE(line.find(c.fault), std::string::npos) << line;
        c.check(root);
    }
}

TEST(SceneFileFaults, RunawayNestingIsCutAtTheDepthLimit) {
    testing::Harness harness;
    std::string text = "<scene>";
    // Well beyond the limit, so that the single log line expected below also proves that the rest
    // is dropped in one go and not reported level by level.
    const int depth = SceneFile::kMaxDepth + 500;
    for (int i = 0; i < depth; ++i) text += "<node name=\"n\">";
    for (int i = 0; i < depth; ++i) text += "</node>";
    text += "</scene>";
    Node* node = SceneFile::createNodeFromText(text, "deep.csb");
    ASSERT_NE(node, nullptr);
    // Starts at 1 because the root node counts as the first level, so the tree may hold exactly
    // kMaxDepth nested nodes, root included.
    int levels = 1;
    while (node->getChildrenCount() > 0) {
        node = node->getChildren()[0];
        ++levels;
    }
    EXPECT_EQ(levels, SceneFile::kMaxDepth);
    EXPECT_EQ(harness.log().lines().size(), 1u);
    EXPECT_TRUE(harness.log().contains("deeper than"));
}

TEST(SceneFileFaults, TimelineFaultsAreSkippedAndTheRestPlays) {
    testing::Harness harness;
    const char* text = R"(<scene><node name="root"><node name="a"/></node>
<timeline fps="30">
  <animation name="backwards" start="20" end="10"/>
  <animation start="0" end="10"/>
  <animation name="go" start="0" end="10" speed="2"/>
  <track node="a" property="colour"><key frame="0" value="1"/></track>
  <track property="position"><key frame="0" x="1" y="1"/></track>
  <track node="a" property="position">
    <key x="1" y="1"/>
    <key frame="-3" x="1" y="1"/>
    <key frame="5" x="1"/>
    <key frame="0" x="0" y="0"/>
    <key frame="10" x="10" y="20"/>
    <bend frame="3"/>
  </track>
  <track node="a" property="opacity"><key frame="0" value="256"/></track>
  <marker/>
</timeline></scene>)";
    Timeline* timeline = SceneFile::createTimelineFromText(text, "tl.csb");
    ASSERT_NE(timeline, nullptr);
    const char* expected[] = {"tl.csb:2: timelines run at 60",
                              "tl.csb:3: animation \"backwards\"",
                              "tl.csb:4: an animation needs",
                              "tl.csb:5: unknown attribute speed",
                              "tl.csb:6: property=\"colour\"",
                              "tl.csb:6: a track needs",
                              "tl.csb:7: a track needs",
                              "tl.csb:9: a key needs a frame",
                              "tl.csb:10: a key needs a frame",
                              "tl.csb:11: key at frame 5 has no value",
                              "tl.csb:14: unknown track element <bend>",
                              "tl.csb:16: value=\"256\"",
                              "tl.csb:16: key at frame 0 has no value",
                              "tl.csb:17: unknown timeline element <marker>"};
    // The count has to match before the loop indexes the log by position.
    ASSERT_EQ(harness.log().lines().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(harness.log().lines()[i].rfind(expected[i], 0), 0u) << harness.log().lines()[i];
    }
    EXPECT_TRUE(timeline->hasAnimation("go"));
    EXPECT_FALSE(timeline->hasAnimation("backwards"));
    // The surviving track still plays.
    Node* root = SceneFile::createNodeFromText(text, "tl.csb");
    // The tree comes from a second read of the text, after the timeline was made, so the track can
    // only find its node by the name "a". That read may log again, which does no harm once the
    // count has been checked.
    Scene* scene = Scene::create();
    harness.run(scene);
    scene->addChild(root);
    // The timeline is run as an action on the root, which puts it on the scene's clock; play then
    // picks the named range.
    root->runAction(timeline);
    timeline->play("go", false);
    harness.frames(10);
    // Ten harness frames are ten timeline frames, so the key at frame 10 is reached. Had fps="30"
    // been obeyed, the track would be only at frame 5, at (5, 10).
    EXPECT_EQ(root->getChildByName("a")->getPosition(), Vec2(10, 20));
}

// Null alone does not tell a caller that something went wrong: a scene with no timeline gives null
// and an empty log, a broken one gives null and a line.
TEST(SceneFileFaults, FileWithoutTimelineGivesNoTimelineQuietly) {
    testing::Harness harness;
    EXPECT_EQ(SceneFile::createTimelineFromText("<scene><node/></scene>", "plain.csb"), nullptr);
    EXPECT_TRUE(harness.log().lines().empty());
}

// A screen reads its file once for both its tree and its timeline: each fault is said once, and
// a file that fails gives neither.
TEST(SceneFileFaults, OneLoadGivesTreeAndTimelineAndSaysEachFaultOnce) {
    testing::Harness harness;
    // One fault sits in the tree (glow) and one in the timeline (speed), and neither stops its
    // half from loading. A load that went through the text twice could say them twice, so the
    // count below has to be exactly two.
    const SceneFile::Loaded both = SceneFile::loadFromText(
        "<scene><node name=\"root\" glow=\"1\"><node name=\"a\"/></node>\n"
        "<timeline><animation name=\"go\" start=\"0\" end=\"10\" speed=\"2\"/></timeline></scene>",
        "both.csb");
    ASSERT_NE(both.root, nullptr);
    ASSERT_NE(both.timeline, nullptr);
    EXPECT_TRUE(both.timeline->hasAnimation("go"));
    ASSERT_EQ(harness.log().lines().size(), 2u);
    EXPECT_NE(harness.log().lines()[0].find("glow"), std::string::npos) << harness.log().lines()[0];
    EXPECT_NE(harness.log().lines()[1].find("speed"), std::string::npos) << harness.log().lines()[1];

    struct Case {
        const char* name;
        // A function and not a ready result, so that the load happens inside the loop, after the
        // log has been cleared for that case.
        std::function<SceneFile::Loaded()> load;
        // Whether a tree is expected. The timeline needs no such field, since none of the three
        // cases gives one.
        bool root;
        size_t lines;
    };
    const Case cases[] = {
        {"plain", [] { return SceneFile::loadFromText("<scene><node/></scene>", "plain.csb"); }, true, 0},
        {"malformed", [] { return SceneFile::loadFromText("<scene><node>", "broken.csb"); }, false, 1},
        {"missing", [] { return SceneFile::load("no/such_scene.csb"); }, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one harness, so the lines of the case before have to go first.
        harness.log().clear();
        const SceneFile::Loaded loaded = c.load();
        EXPECT_EQ(loaded.root != nullptr, c.root);
        EXPECT_EQ(loaded.timeline, nullptr);
        EXPECT_EQ(harness.log().lines().size(), c.lines);
    }
}

}  // namespace
}  // namespace ke
