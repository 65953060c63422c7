/*
 * Tests of the scene graph's nodes: conversion between spaces, child lists and draw order, name
 * search, stage hooks and lifetime. Most tests build a small tree under a Harness, act on it and
 * compare what was recorded with an exact expected list. The recording comes from a Node subclass
 * that appends its hooks, draws and destruction to a journal the test owns, so order is checked as
 * well as content. Factories return autoreleased nodes, so a test that wants the tree to be the
 * sole owner first drains the pool or runs a frame, and retains a root that must survive this.
 */
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/node.h"
#include "engine/core/renderer.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace ke {
namespace {

using testing::Harness;

// A node that writes its stage hooks, its drawing and its end into a shared journal.
class Probe : public Node {
  public:
    // Returns an autoreleased probe: the pool holds the factory's reference until it is drained,
    // and the caller has nothing to release unless it retains. The journal is borrowed, so it must
    // outlive the probe, whose destructor still writes to it.
    static Probe* make(const std::string& name, std::vector<std::string>* journal) {
        auto* probe = new Probe();
        probe->setName(name);
        probe->journal_ = journal;
        probe->autorelease();
        return probe;
    }
    // The body runs before Node's own destructor, so the name can still be read, and a parent
    // notes its end before the children it holds are let go: "gone a" comes before "gone b" when b
    // is a's child.
    ~Probe() override { note("gone"); }

    // The hooks note first and call the base afterwards. The base passes the hook on to the
    // children, so the journal reads parent first, for example "enter a" and then "enter b".
    // Leaving out the base call would cut the branch below off from the hook.
    void onEnterStage() override {
        note("enter");
        Node::onEnterStage();
    }
    void onEntranceFinished() override {
        note("entrance");
        Node::onEntranceFinished();
    }
    void onLeaveStage() override {
        note("leave");
        Node::onLeaveStage();
    }
    // The opacity recorded is the one handed down by the visit, with the ancestors' fading already
    // multiplied in, not the probe's own setting.
    void draw(Renderer&, const AffineTransform&, uint8_t opacity) override {
        note("draw@" + std::to_string(opacity));
    }

  private:
    // Entries have the form "what name", which the expected lists spell out in full. A probe
    // without a journal stays silent.
    void note(const std::string& what) {
        if (journal_) {
            journal_->push_back(what + " " + getName());
        }
    }
    std::vector<std::string>* journal_ = nullptr;
};

// Lets a test run a full visit without producing any output. What was drawn is known from the
// journal, not from the renderer.
class NullRenderer : public Renderer {
  public:
    void beginFrame(const Size&) override {}
    void endFrame() override {}
    void drawPicture(const PictureDraw&) override {}
    void drawRect(const Rect&, const AffineTransform&, const Color4B&) override {}
    void drawText(const TextDraw&) override {}
    void pushClip(const Rect&, const AffineTransform&) override {}
    void popClip() override {}
};

// One node's geometry, in an order that suits brace initializers: trailing members may be left out
// and then mean scale 1 and no rotation. The anchor is a fraction of the size, and positive
// rotation is in degrees clockwise with y pointing up.
struct Shape {
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
};

// The anchor takes effect as anchor times size, so a shape with an empty size turns and scales
// about its own origin whatever its anchor. The returned node is autoreleased and has no parent.
Node* build(const Shape& s) {
    Node* node = Node::create();
    node->setPosition(s.position);
    node->setAnchorPoint(s.anchor);
    node->setContentSize(s.size);
    node->setScale(s.scaleX, s.scaleY);
    node->setRotation(s.rotation);
    return node;
}

// Builds the chain root first and returns the innermost node.
Node* buildChain(const std::vector<Shape>& chain) {
    // Stays null for an empty chain, which is then also the result. No reference is kept for the
    // caller: the pool holds the root and each parent its child, so the innermost node must be
    // used before the pool is drained.
    Node* parent = nullptr;
    for (const Shape& shape : chain) {
        Node* node = build(shape);
        if (parent) {
            parent->addChild(node);
        }
        parent = node;
    }
    return parent;
}

// Compares to a thousandth of a unit because quarter turns go through sines and cosines and do not
// land exactly on whole numbers. The label tells which table row failed.
void expectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

// A pair of points that name the same place: local in the innermost node's space, world after
// every transform of the chain. One row therefore serves both directions of conversion.
struct ChainCase {
    const char* name;
    std::vector<Shape> chain;  // root first; the last one is the node converted from
    Vec2 local;
    Vec2 world;
};

// A point goes up one node by subtracting the anchor in points, scaling, rotating clockwise and
// adding the position, in that order. The non-uniform scale and the quarter turns in the table
// give other results if steps are swapped.
TEST(NodeSpaces, PointsGoToTheWorldAndBackThroughAnyChain) {
    Harness h;
    // First row by hand: the child's anchor is (10, 5), so (0, 0) becomes (-10, -5), then (0, 5)
    // after its position; the parent doubles this to (0, 10) and adds (100, 50), giving (100, 60).
    // Fourth row: (10, 0) turns to (0, -10), moves to (100, 40), is (0, -10) from the root's
    // anchor, halves to (0, -5), turns back to (5, 0) and ends at (505, 400).
    const ChainCase cases[] = {
        {"scaled parent, anchored child",
         {{{100, 50}, {0, 0}, {}, 2, 2, 0}, {{10, 10}, {0.5f, 0.5f}, {20, 10}}},
         {0, 0},
         {100, 60}},
        {"rotated 90 clockwise about an anchored centre",
         {{{200, 200}, {0.5f, 0.5f}, {100, 100}, 1, 1, 90}, {{50, 50}, {}, {}}},
         {10, 0},
         {200, 190}},
        {"non-uniform scale then half a turn",
         {{{0, 0}, {}, {}, 2, 3, 180}, {{1, 1}, {}, {}}},
         {1, 0},
         {-4, -3}},
        {"three levels: anchored, halved and turned back; turned; moved",
         {{{500, 400}, {0.5f, 0.5f}, {200, 100}, 0.5f, 0.5f, -90},
          {{100, 50}, {}, {}, 1, 1, 90},
          {{10, 0}, {}, {}}},
         {0, 0},
         {505, 400}},
        {"the node's own anchor, scale and rotation count too",
         {{{0, 0}, {}, {}}, {{300, 300}, {1, 0}, {40, 20}, 2, 1, 90}},
         {40, 10},
         {310, 300}},
    };
    for (const ChainCase& c : cases) {
        Node* node = buildChain(c.chain);
        expectNear(node->convertToWorldSpace(c.local), c.world, c.name);
        expectNear(node->convertToNodeSpace(c.world), c.local, c.name);
        // The AR conversions measure from the anchor instead of the lower-left corner, so the same
        // place has another local value. In the last row the anchor is at (40, 0) and local (40,
        // 10) becomes (0, 10), while the world point stays (310, 300).
        const Vec2 fromAnchor = c.local - node->getAnchorPointInPoints();
        expectNear(node->convertToWorldSpaceAR(fromAnchor), c.world, c.name);
        expectNear(node->convertToNodeSpaceAR(c.world), fromAnchor, c.name);
        // The matrices must agree with the point functions, so that code may take either way and
        // get the same place.
        expectNear(node->getNodeToWorldTransform().apply(c.local), c.world, c.name);
        expectNear(node->getWorldToNodeTransform().apply(c.world), c.local, c.name);
        // Frees this row's chain, which nothing but the pool owns. The node pointer is dead from
        // here on.
        AutoreleasePool::get().drain();
    }
}

// The box is the smallest upright rectangle around the four transformed corners. The 10 by 10
// square turned by 45 degrees about its centre reaches 5 times the root of 2, about 7.07, each way
// and so measures 14.14. A negative scale must still give a positive size: mirrored, 20 wide from
// 0 becomes an origin of -20 and a width of 20.
TEST(NodeSpaces, BoundingBoxIsTheTransformedContentInTheParentsSpace) {
    Harness h;
    const struct {
        const char* name;
        Shape shape;
        Rect box;
    } cases[] = {
        {"plain", {{10, 20}, {}, {30, 40}}, {10, 20, 30, 40}},
        {"centred anchor", {{100, 100}, {0.5f, 0.5f}, {20, 10}}, {90, 95, 20, 10}},
        {"turned a quarter", {{100, 100}, {0.5f, 0.5f}, {20, 10}, 1, 1, 90}, {95, 90, 10, 20}},
        {"stretched, hung from the top-left", {{0, 0}, {0, 1}, {20, 10}, 2, 1, 0}, {0, -10, 40, 10}},
        {"mirrored", {{0, 0}, {}, {20, 10}, -1, 1, 0}, {-20, 0, 20, 10}},
        {"eighth turn",
         {{0, 0}, {0.5f, 0.5f}, {10, 10}, 1, 1, 45},
         {-7.0710678f, -7.0710678f, 14.142136f, 14.142136f}},
    };
    for (const auto& c : cases) {
        // The node has no parent here; its box depends on its own transform alone.
        const Rect box = build(c.shape)->getBoundingBox();
        EXPECT_NEAR(box.origin.x, c.box.origin.x, 1e-3) << c.name;
        EXPECT_NEAR(box.origin.y, c.box.origin.y, 1e-3) << c.name;
        EXPECT_NEAR(box.size.width, c.box.size.width, 1e-3) << c.name;
        EXPECT_NEAR(box.size.height, c.box.size.height, 1e-3) << c.name;
    }
}

// Children with negative z are drawn before their parent, the others after it, lowest z first and
// in order of arrival where z is equal. An invisible node takes its whole branch out of the visit.
TEST(NodeChildren, DrawOrderFollowsZThenArrivalAndSkipsHiddenBranches) {
    // Declared before the harness so that it is destroyed after it: probes let go when the harness
    // ends can still write their last entry.
    std::vector<std::string> journal;
    Harness h;
    Probe* root = Probe::make("root", &journal);
    root->addChild(Probe::make("a", &journal), 0);
    root->addChild(Probe::make("below", &journal), -1);
    root->addChild(Probe::make("b", &journal), 0);
    Probe* top = Probe::make("top", &journal);
    root->addChild(top, 5);
    Probe* hidden = Probe::make("hidden", &journal);
    hidden->setVisible(false);
    hidden->addChild(Probe::make("under-hidden", &journal));
    root->addChild(hidden, 1);
    // Opacity multiplies down the tree: "top" shows at 128, and its child, also set to 128, at 128
    // * 128 / 255, which is 64 in whole numbers.
    top->setOpacity(128);
    top->addChild(Probe::make("faded", &journal));
    top->getChildren()[0]->setOpacity(128);

    NullRenderer renderer;
    root->visit(renderer, AffineTransform::identity(), 255);
    EXPECT_EQ(journal, (std::vector<std::string>{"draw@255 below", "draw@255 root", "draw@255 a",
                                                 "draw@255 b", "draw@128 top", "draw@64 faded"}));
    // The displayed opacity can be asked for outside a visit too and must equal what the visit
    // handed to draw.
    EXPECT_EQ(root->getChildren()[0]->getDisplayedOpacity(), 255);
    EXPECT_EQ(top->getChildren()[0]->getDisplayedOpacity(), 64);

    // A node moved to another z-order is re-sorted; equal z keeps arrival order.
    root->getChildByName("a")->setLocalZOrder(9);
    journal.clear();
    root->visit(renderer, AffineTransform::identity(), 255);
    EXPECT_EQ(journal, (std::vector<std::string>{"draw@255 below", "draw@255 root", "draw@255 b",
                                                 "draw@128 top", "draw@64 faded", "draw@255 a"}));
}

// The layer's alpha belongs to its own fill. Its children take over the opacity from above the
// layer, so a dark overlay can hold a fully visible panel.
TEST(NodeChildren, AColourLayersOpacityDimsItsPaintNotTheNodesItHolds) {
    std::vector<std::string> journal;
    Harness h;
    Probe* root = Probe::make("root", &journal);
    root->setOpacity(128);
    LayerColor* overlay = LayerColor::create({0, 0, 0, 180});
    root->addChild(overlay);
    Probe* panel = Probe::make("panel", &journal);
    overlay->addChild(panel);

    NullRenderer renderer;
    root->visit(renderer, AffineTransform::identity(), 255);
    // The panel fades with the root above the overlay, but not with the overlay itself.
    EXPECT_EQ(journal, (std::vector<std::string>{"draw@128 root", "draw@128 panel"}));
    EXPECT_EQ(panel->getDisplayedOpacity(), 128);
    // The layer itself fades with its parent: 180 * 128 / 255 is 90 in whole numbers.
    EXPECT_EQ(overlay->getDisplayedOpacity(), 90);
}

TEST(NodeChildren, AddingAndRemovingByTagAndName) {
    std::vector<std::string> journal;
    Harness h;
    Node* root = Node::create();
    Node* tagged = Node::create();
    Node* named = Node::create();
    // The third argument is either a number, kept as the tag, or a string, kept as the name. A
    // child added by name keeps the invalid tag, which must not work as a key in a lookup.
    root->addChild(tagged, 0, 7);
    root->addChild(named, 0, "named");
    EXPECT_EQ(root->getChildByTag(7), tagged);
    EXPECT_EQ(root->getChildByTag(Node::kInvalidTag), nullptr);  // not the untagged "named"
    EXPECT_EQ(root->getChildByName("named"), named);
    EXPECT_EQ(tagged->getParent(), root);

    Probe* probe = Probe::make("probe", &journal);
    root->addChild(probe, 0, 8);
    // The pool holds the only reference to the root, so without this the drain below would destroy
    // it. The release at the end of the test is its counterpart.
    root->retain();
    AutoreleasePool::get().drain();  // only the parent holds its children now
    root->removeChildByTag(8);
    EXPECT_EQ(journal, std::vector<std::string>{"gone probe"});  // released at once: nobody else held it
    root->removeChildByName("named");
    EXPECT_EQ(root->getChildrenCount(), 1u);
    root->removeAllChildren();
    EXPECT_EQ(root->getChildrenCount(), 0u);
    root->release();
}

// Each wrong call must log a single line and leave the tree as it was. The rows share one tree, so
// a call that did change something would also disturb the rows after it.
TEST(NodeChildren, MisuseLogsOneLineAndChangesNothing) {
    Harness h;
    Node* root = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    Node* other = Node::create();
    root->addChild(child, 0, 1);
    child->addChild(grandchild);
    const struct {
        const char* name;
        std::function<void()> misuse;
        const char* logged;
    } cases[] = {
        {"add null", [&] { root->addChild(nullptr); }, "null"},
        {"add a node that has a parent", [&] { other->addChild(grandchild, 0, 5); }, "already has a parent"},
        {"add a node to itself", [&] { root->addChild(root); }, "ancestors"},
        {"add an ancestor to its descendant", [&] { grandchild->addChild(root); }, "ancestors"},
        {"remove a node that is not a child", [&] { root->removeChild(grandchild); }, "not its child"},
        {"remove null", [&] { root->removeChild(nullptr); }, "not its child"},
        {"remove a tag that does not exist", [&] { root->removeChildByTag(99); }, "no such child"},
        {"remove a name that does not exist", [&] { root->removeChildByName("nobody"); }, "no such child"},
        {"remove by the tag of untagged nodes", [&] { child->removeChildByTag(Node::kInvalidTag); },
         "no such child"},
    };
    for (const auto& c : cases) {
        h.log().clear();
        c.misuse();
        // An assertion that ends the test, because the next line reads the first log entry and
        // needs it to exist.
        ASSERT_EQ(h.log().lines().size(), 1u) << c.name;
        EXPECT_TRUE(h.log().contains(c.logged)) << c.name << ": " << h.log().lines()[0];
        // The root must remain without a parent: hanging it under itself or under its grandchild
        // would close a cycle, and walks up or down the tree would not end.
        EXPECT_EQ(root->getParent(), nullptr) << c.name;
        EXPECT_EQ(child->getParent(), root) << c.name;
        EXPECT_EQ(grandchild->getParent(), child) << c.name;
        // The row that adds a parented node passes tag 5. The refusal has to come before the tag
        // is stored, otherwise the grandchild would carry 5 here.
        EXPECT_EQ(grandchild->getTag(), Node::kInvalidTag) << c.name;
        EXPECT_EQ(root->getChildrenCount(), 1u) << c.name;
        EXPECT_EQ(child->getChildrenCount(), 1u) << c.name;
        EXPECT_EQ(other->getChildrenCount(), 0u) << c.name;
    }
}

// A pattern and the names it should find, in the order the visit is called.
struct SearchCase {
    const char* pattern;
    std::vector<std::string> found;
};

// A leading "//" searches the whole branch below the node; without it just the direct children are
// tried, which is why "deep", a grandchild, finds nothing. The pattern has to cover the whole
// name, alternatives included, so "part_" does not find "part_1".
TEST(NodeSearch, PatternsMatchWholeNamesAtTheAskedDepth) {
    Harness h;
    // root
    //   part_1, part_1_dest, bg (z -1, drawn first), panel
    //   panel: part_22, part_x!, deep
    //   deep: part_A
    Node* root = Node::create();
    // Returns the new node so that calls can be nested: the innermost call below makes "deep"
    // under the panel and the outer one puts "part_A" into it.
    const auto add = [](Node* parent, const char* name, int z = 0) {
        Node* node = Node::create();
        parent->addChild(node, z, name);
        return node;
    };
    add(root, "part_1");
    add(root, "part_1_dest");
    add(root, "bg", -1);
    Node* panel = add(root, "panel");
    add(panel, "part_22");
    add(panel, "part_x!");
    add(add(panel, "deep"), "part_A");

    const SearchCase cases[] = {
        {"//part_[[:alnum:]]+", {"part_1", "part_22", "part_A"}},
        {"part_[[:alnum:]]+", {"part_1"}},
        {"//part_[[:alnum:]]+_dest", {"part_1_dest"}},
        {"//part_", {}},
        {"//art_1", {}},
        {"//b", {}},
        {"//bg|deep", {"bg", "deep"}},
        {"//(bg|panel)", {"bg", "panel"}},
        {"//x*part_1", {"part_1"}},
        {"//part_1?", {"part_1"}},
        {"//part_x.", {"part_x!"}},
        {"//.*_dest", {"part_1_dest"}},
        {"deep", {}},
    };
    for (const SearchCase& c : cases) {
        std::vector<std::string> found;
        // Returning false asks for the next match. The search's own result tells whether a visit
        // stopped it, not whether anything was found.
        const bool stopped = root->findDescendants(c.pattern, [&](Node* node) {
            found.push_back(node->getName());
            return false;
        });
        EXPECT_FALSE(stopped) << c.pattern;
        EXPECT_EQ(found, c.found) << c.pattern;
    }

    // The visit stops the search by returning true.
    std::vector<std::string> found;
    // Matches come parent before children and in drawing order: part_1, then part_22 inside the
    // panel, where the count reaches 2 and ends the search before part_A.
    EXPECT_TRUE(root->findDescendants("//part_[[:alnum:]]+", [&](Node* node) {
        found.push_back(node->getName());
        return found.size() == 2;
    }));
    EXPECT_EQ(found, (std::vector<std::string>{"part_1", "part_22"}));

    h.log().clear();
    // The visit would stop at any match, so false shows it was not called: a pattern that cannot
    // be read matches nothing and is logged once with its text.
    EXPECT_FALSE(root->findDescendants("//part_[", [](Node*) { return true; }));
    EXPECT_EQ(h.log().lines().size(), 1u);
    EXPECT_TRUE(h.log().contains("part_["));
}

// Patterns read as POSIX extended regular expressions, each matched against whole names: the
// standard library's reading of each is the reference, also for the odd corners where other
// expression dialects part ways (braces, backslashes in brackets, collating elements, bounds).
TEST(NodeSearch, PatternsReadExactlyAsPosixExtendedExpressions) {
    Harness h;
    const std::vector<std::string> names = {
        "a",      "aa",    "aaa",       "aaaa",         "b",           "ab",  "abab", "abcd",
        "part_1", "part_", "part_x",    "part_12_dest", "a.b",         "axb", "(",    "]",
        "-",      "1",     "_",         "a\nb",         "\\",          "n",   "d",    "{",
        "}",      "a}",    "a{",        "a{1}",         " ",           "\t",  "t",    "A",
        "a^b",    "a$b",   "part_\xe9", "a]",           "part_abcxxx", "!",   "~",    "{}",
        "a+",     "a\\+",  "part_x!"};
    // clang-format off
    const std::vector<std::string> patterns = {
        "part_[[:alnum:]]+", "part_.*", "part_[0-9]+_dest", "a|b", "(ab)+", "a{2,3}", "a{2,}", "a{,3}", "a{",
        "a{1", "a{x}", "a{,}", "a{ 1}", "a{01}", "a{1,01}", "a{1001}", "a{1000}", "a{2,1}", "a**", "*a", "a+*",
        "[]a]", "[a-]", "[^a]", "[^]]", "[]-a]", "\\d", "\\w+", "a\\.b", "\\(", "\\n", "\\t", "\\}", "[\\n]",
        "[a\\]]+", "[\\]", "[[.a.]]", "[[=a=]]", "[[:alpha:][:digit:]]+", "[[:foo:]]", "[[:upper:]]",
        "[[:punct:]]+", "[[:space:]]", "(", ")", "a)", "[a", "{", "}", "a}", "{1}", "^a$", "a^b", "a$b", "^*",
        ".", "..", "", "()", "a||b", "(|a)", "(a)\\1", "x{0,16}", "(a*)*", "[{]", "part_x.", "p.*t",
        "(a|ab)(c|bcd)(d*)", "[z-a]", "[[:alnum:]_]+", "a{3}{2}", "part_.", "(?:a)", "\\",
    };
    // clang-format on
    Node* root = Node::create();
    // All names become direct children with equal z, so the search, the child list and this table
    // share one order and the results can be compared as lists.
    for (const std::string& name : names) {
        Node* node = Node::create();
        root->addChild(node, 0, name);
    }
    for (const std::string& pattern : patterns) {
        std::vector<std::string> expected;
        bool bad = false;
        // The reference refuses a malformed pattern by throwing while it is built, before any name
        // is tried. The expected list is then empty, and the search under test has to find nothing
        // as well.
        try {
            const std::regex reference(pattern, std::regex::extended);
            for (const Node* child : root->getChildren()) {
                if (std::regex_match(child->getName(), reference)) {
                    expected.push_back(child->getName());
                }
            }
        } catch (const std::regex_error&) {
            bad = true;
        }
        h.log().clear();
        std::vector<std::string> found;
        root->findDescendants(pattern, [&](Node* node) {
            found.push_back(node->getName());
            return false;
        });
        EXPECT_EQ(found, expected) << pattern;
        // Checked in both directions: a refused pattern must be logged, and a pattern that is
        // merely unusual or matches nothing must not be.
        EXPECT_EQ(h.log().contains("bad name pattern"), bad) << pattern;
    }
}

// The search must cope with a tree that changes under it: nodes taken away are not visited later,
// and nodes that stay are found once even if their place in the child list changes.
TEST(NodeSearch, AVisitMayTakeNodesOutOfTheTree) {
    // root: part_0 .. part_3, each holding a part_inner; what each visit takes away, and what the
    // search still finds.
    const struct {
        const char* name;
        // Called for each match after it has been recorded. It may detach or destroy the visited
        // node, its siblings or all of the root's children.
        std::function<void(Node* root, Node* visited)> take;
        std::vector<std::string> found;
    } cases[] = {
        {"nothing",
         [](Node*, Node*) {},
         {"part_0", "part_0/part_inner", "part_1", "part_1/part_inner", "part_2", "part_2/part_inner",
          "part_3", "part_3/part_inner"}},
        // The inner parts went with their part: they are no longer below the root.
        {"the visited node",
         [](Node*, Node* visited) { visited->removeFromParent(); },
         {"part_0", "part_1", "part_2", "part_3"}},
        {"the visited node, kept",
         [](Node*, Node* visited) { visited->removeFromParent(false); },
         {"part_0", "part_1", "part_2", "part_3"}},
        {"the next sibling",
         [](Node* root, Node* visited) {
             // The tree holds the only reference to part_2, so this destroys it. The search has to
             // notice that without touching the freed node, then go on with part_3.
             if (visited->getParent() == root && visited->getName() == "part_1") {
                 root->removeChildByName("part_2");
             }
         },
         {"part_0", "part_0/part_inner", "part_1", "part_1/part_inner", "part_3", "part_3/part_inner"}},
        {"every node of the root",
         [](Node* root, Node* visited) {
             if (visited->getParent() == root) {
                 root->removeAllChildren();
             }
         },
         {"part_0"}},
        {"the visited node, moved behind its siblings",
         [](Node*, Node* visited) { visited->setLocalZOrder(1); },
         {"part_0", "part_0/part_inner", "part_1", "part_1/part_inner", "part_2", "part_2/part_inner",
          "part_3", "part_3/part_inner"}},
    };
    for (const auto& c : cases) {
        Harness h;
        Node* root = Node::create();
        // Keeps the root alive through the drain below; the release at the end of the case undoes
        // it.
        root->retain();
        for (int i = 0; i < 4; ++i) {
            Node* part = Node::create();
            part->addChild(Node::create(), 0, "part_inner");
            root->addChild(part, 0, "part_" + std::to_string(i));
        }
        AutoreleasePool::get().drain();  // the tree holds the only references
        std::vector<std::string> found;
        EXPECT_FALSE(root->findDescendants("//part_.*", [&](Node* node) {
            // The path is read before take runs, since afterwards the node may have no parent.
            // Inner parts all share one name, so the parent's name is added to tell them apart.
            const Node* parent = node->getParent();
            found.push_back(parent && parent != root ? parent->getName() + "/" + node->getName()
                                                     : node->getName());
            c.take(root, node);
            return false;
        }));
        EXPECT_EQ(found, c.found) << c.name;
        root->release();
    }
}

// Entering happens as soon as the scene is run, the entrance once the frames have started.
// Replacing a running scene makes the old one leave and be cleaned up at once, but it is destroyed
// with the frame's pool, so pointers into it still work until then.
TEST(NodeStage, HooksComeInTreeOrderAndSceneReplacementEndsTheOldSceneAfterTheFrame) {
    std::vector<std::string> journal;
    Harness h;
    Scene* first = Scene::create();
    Probe* a = Probe::make("a", &journal);
    Probe* b = Probe::make("b", &journal);
    a->addChild(b);
    first->addChild(a);
    h.run(first);
    first->addChild(Probe::make("early", &journal));  // on the stage before the scene's entrance
    EXPECT_EQ(journal, (std::vector<std::string>{"enter a", "enter b", "enter early"}));
    EXPECT_TRUE(b->isRunning());

    journal.clear();
    // The second frame shows that the entrance is not repeated.
    h.frames(1);  // the first scene gets its entrance when the frames start, each node once
    h.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"entrance a", "entrance b", "entrance early"}));

    // A node added to a running scene gets both hooks at once.
    journal.clear();
    a->addChild(Probe::make("late", &journal));
    EXPECT_EQ(journal, (std::vector<std::string>{"enter late", "entrance late"}));

    // While a child leaves, its parent is still on the stage (children leave first).
    journal.clear();
    bool parentRunningWhileChildLeft = false;
    // A timer on the old scene that never gets to fire. It serves to show that replacing the scene
    // also unschedules what its nodes had running.
    b->schedule([](float) {}, 1, "keep");
    Scene* second = Scene::create();
    second->addChild(Probe::make("c", &journal));
    // Writes nothing to the journal. It notes whether its parent still counts as running at the
    // moment the hook reaches it, which the journal's order alone cannot show.
    struct Watch : Node {
        bool* seen = nullptr;
        void onLeaveStage() override {
            *seen = getParent()->isRunning();
            Node::onLeaveStage();
        }
    };
    auto* watch = new Watch();
    watch->seen = &parentRunningWhileChildLeft;
    watch->autorelease();
    a->addChild(watch);
    journal.clear();
    h.run(second);
    // The old scene has left completely before the new one enters. Since frames are already
    // running, the new scene gets its entrance at once.
    EXPECT_EQ(journal, (std::vector<std::string>{"leave a", "leave b", "leave late", "leave early", "enter c",
                                                 "entrance c"}));
    EXPECT_TRUE(parentRunningWhileChildLeft);
    EXPECT_FALSE(a->isRunning());
    EXPECT_FALSE(b->isScheduled("keep"));  // the old scene was cleaned up
    EXPECT_EQ(Director::get().getRunningScene(), second);

    journal.clear();
    h.frames(1);  // the old scene is released with the frame's pool
    EXPECT_EQ(journal, (std::vector<std::string>{"gone a", "gone b", "gone late", "gone early"}));
}

TEST(NodeStage, RemovedNodesLeaveTheStageAndReenterWhenAddedAgain) {
    std::vector<std::string> journal;
    Harness h;
    Scene* scene = Scene::create();
    h.run(scene);
    h.frames(1);
    Probe* node = Probe::make("n", &journal);
    // The test's own reference, so that the node does not depend on the scene or the pool while it
    // is taken out and put back.
    node->retain();
    scene->addChild(node);
    scene->removeChild(node, false);
    EXPECT_FALSE(node->isRunning());
    scene->addChild(node);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"enter n", "entrance n", "leave n", "enter n", "entrance n"}));
    EXPECT_EQ(node->getScene(), scene);
    node->release();

    // Taking every child at once gives each its leaving hook and lets go of it.
    scene->addChild(Probe::make("m", &journal));
    // With the pool empty and the test's reference given back, the scene is the sole owner of both
    // nodes, so removing them ends them within the call. All leave first, and then they are
    // destroyed.
    AutoreleasePool::get().drain();
    journal.clear();
    scene->removeAllChildren();
    EXPECT_EQ(journal, (std::vector<std::string>{"leave n", "leave m", "gone n", "gone m"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A node that takes itself out of its parent from inside its own call is kept to the end of the
// frame, and goes then.
TEST(NodeLife, AKeptNodeLivesUntilTheFrameEndsThoughNothingHoldsIt) {
    Harness harness;
    std::vector<std::string> journal;
    Scene* scene = Scene::create();
    harness.run(scene);
    harness.frames(1);
    Probe* probe = Probe::make("probe", &journal);
    scene->addChild(probe);
    harness.frames(1);  // the frame's pool lets go of the factory's reference: the scene holds it
    journal.clear();

    // Has to come before the removal: the scene holds the last reference, so removing first would
    // destroy the probe and leave a dead pointer to keep. The count goes from 1 to 2 here and back
    // to 1 below.
    keepUntilFrameEnd(probe);
    probe->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"leave probe"}));
    EXPECT_EQ(probe->getReferenceCount(), 1u);  // the pool's, to the end of this frame
    harness.frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"leave probe", "gone probe"}));
    keepUntilFrameEnd(nullptr);  // nothing to keep
}

// Positions are kept in a pool of their own: a node's holds (value and address) while thousands
// of others come and go, and a crowd made after them lies in the order it was made.
TEST(NodeLife, APositionHoldsWhileOthersComeAndGoAndACrowdLiesInOrder) {
    Harness harness;
    RefPtr<Node> keeper = Node::create();
    keeper->setPosition(3, 4);
    // A reference into the pool's storage, not a copy. It would go stale if the storage moved as
    // it grew or if the slot were given to another node.
    const Vec2& kept = keeper->getPosition();
    {
        std::vector<RefPtr<Node>> others;
        for (int i = 0; i < 20000; ++i) {
            others.push_back(Node::create());
            others.back()->setPosition(static_cast<float>(i), -1);
        }
        for (size_t i = 0; i < others.size(); i += 3) {
            // Every third node loses the vector's reference, but the autorelease pool still has
            // one, so the holes open at the drain below. Node 1 is not among them and must keep
            // (1, -1).
            others[i].reset();  // scattered holes first, the rest when the vector goes
        }
        AutoreleasePool::get().drain();
        EXPECT_EQ(kept, Vec2(3, 4));
        EXPECT_EQ(others[1]->getPosition(), Vec2(1, -1));
    }
    AutoreleasePool::get().drain();
    std::vector<RefPtr<Node>> crowd;
    for (int i = 0; i < 1000; ++i) {
        crowd.push_back(Node::create());
        // A slot may have held another node's position before, so a new node must start from zero
        // and not from what was left there.
        EXPECT_EQ(crowd.back()->getPosition(), Vec2(0, 0));
    }
    // Rising addresses mean that walking the crowd in order walks memory in order. A thousand
    // positions side by side span 999 steps; the bound below leaves room for some slots in between
    // being taken.
    for (size_t i = 1; i < crowd.size(); ++i) {
        ASSERT_LT(&crowd[i - 1]->getPosition(), &crowd[i]->getPosition()) << "node " << i;
    }
    // Side by side but for the few places other live nodes hold.
    EXPECT_LE(&crowd.back()->getPosition() - &crowd.front()->getPosition(), 1000 + 64);
    EXPECT_EQ(&keeper->getPosition(), &kept);
    EXPECT_EQ(kept, Vec2(3, 4));
}

}  // namespace
}  // namespace ke
