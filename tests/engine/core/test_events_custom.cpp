// Events posted by name: enemies tell their game they attacked or died, with no payload.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"

namespace ke {
namespace {

using Trace = std::vector<std::string>;

EventDispatcher& events() {
    return Director::get().getEventDispatcher();
}

class CustomEvents : public ::testing::Test {
  public:  // the table of cases below acts on the fixture from outside
    void SetUp() override {
        scene = Scene::create();
        harness.run(scene);
    }

    Node* child(const std::string& name) {
        Node* node = Node::create();
        node->setName(name);
        scene->addChild(node);
        return node;
    }

    CustomListener* listen(const std::string& event, const std::string& name, Node* node = nullptr) {
        return events().addCustomListener(
            event, [this, name] { trace.push_back(name); }, node);
    }

    // What one post of event reaches.
    Trace post(const std::string& event) {
        trace.clear();
        events().post(event);
        return trace;
    }

    testing::Harness harness;
    Scene* scene = nullptr;
    Trace trace;
    CustomListener* a = nullptr;  // the cases below act on these
    CustomListener* b = nullptr;
};

TEST_F(CustomEvents, PostReachesListenersOfThatNameInTheOrderAdded) {
    Node* enemy = child("enemy");
    CustomListener* first = listen("enemyAttackCall", "first");
    CustomListener* tied = listen("enemyAttackCall", "tied", enemy);
    listen("enemyDieCall", "die");
    listen("enemyAttackCall", "last");

    EXPECT_EQ(first->getEventName(), "enemyAttackCall");
    EXPECT_EQ(first->getNode(), nullptr);
    EXPECT_EQ(tied->getNode(), enemy);
    EXPECT_EQ(post("enemyAttackCall"), (Trace{"first", "tied", "last"}));
    EXPECT_EQ(post("enemyDieCall"), (Trace{"die"}));
    EXPECT_TRUE(post("enemyGrenadeCall").empty());

    events().removeCustomListeners("enemyAttackCall");
    EXPECT_TRUE(post("enemyAttackCall").empty());
    EXPECT_EQ(post("enemyDieCall"), (Trace{"die"}));
}

TEST_F(CustomEvents, NodeTiedListenersPauseOffTheStageAndGoWithTheNodesCleanup) {
    Node* layer = child("layer");
    Node* other = child("other");
    listen("enemyAttackCall", "layer", layer);
    listen("enemyAttackCall", "other", other);
    listen("enemyAttackCall", "standalone");
    Node* notOnStage = Node::create();
    listen("enemyAttackCall", "notOnStage", notOnStage);

    layer->retain();
    layer->removeFromParent(false);
    EXPECT_EQ(post("enemyAttackCall"), (Trace{"other", "standalone"}));
    scene->addChild(layer);
    layer->release();
    EXPECT_EQ(post("enemyAttackCall"), (Trace{"layer", "other", "standalone"}));

    // Cleanup takes the node's listeners for good, touch listeners included.
    TouchListener* touch = TouchListener::create();
    bool touched = false;
    touch->onTouchBegan = [&touched](Touch*) { return touched = true; };
    events().addTouchListenerWithSceneGraphPriority(touch, layer);
    layer->retain();
    layer->removeFromParent(true);
    scene->addChild(layer);
    layer->release();
    EXPECT_EQ(post("enemyAttackCall"), (Trace{"other", "standalone"}));
    EXPECT_EQ(touch->getNode(), nullptr);
    harness.tap({1, 1});
    EXPECT_FALSE(touched);

    // The same through the dispatcher directly: only that node's listeners go.
    events().removeListenersForNode(other);
    EXPECT_EQ(post("enemyAttackCall"), (Trace{"standalone"}));
}

// Callbacks that change the listeners of the event being delivered. The first listener acts on
// the first post only; the second post shows what stayed.
TEST_F(CustomEvents, DeliverySurvivesListenersChangingDuringIt) {
    struct Case {
        const char* name;
        std::function<void(CustomEvents&)> act;
        Trace firstPost;
        Trace secondPost;
    };
    // Set up for every case: "a" tied to node "nodeA", "b" tied to "nodeB", "c" standalone.
    const Case cases[] = {
        {"adds one",
         [](CustomEvents& t) { t.listen("hit", "added"); },
         {"a", "b", "c"},
         {"a", "b", "c", "added"}},
        {"removes a later one",
         [](CustomEvents& t) { events().removeCustomListener(t.b); },
         {"a", "c"},
         {"a", "c"}},
        {"removes itself",
         [](CustomEvents& t) { events().removeCustomListener(t.a); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"removes every listener of the name",
         [](CustomEvents&) { events().removeCustomListeners("hit"); },
         {"a"},
         {}},
        {"removes a later one's node",
         [](CustomEvents& t) { t.harness.find("nodeB")->removeFromParent(); },
         {"a", "c"},
         {"a", "c"}},
        {"removes its own node",
         [](CustomEvents& t) { t.harness.find("nodeA")->removeFromParent(); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"detaches its own node without cleanup",
         [](CustomEvents& t) { t.harness.find("nodeA")->removeFromParent(false); },
         {"a", "b", "c"},
         {"b", "c"}},
        {"removes every listener", [](CustomEvents&) { events().removeAllListeners(); }, {"a"}, {}},
        {"posts it again",
         [](CustomEvents&) { events().post("hit"); },
         {"a", "a", "b", "c", "b", "c"},
         {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool acted = false;
        const std::string label = "a";
        Node* nodeA = child("nodeA");
        a = events().addCustomListener(
            "hit",
            [this, &c, &acted, label, nodeA] {
                trace.push_back(label);
                if (acted)
                    return;
                acted = true;
                c.act(*this);
                // Read after acting: the listener and its node must still be alive.
                EXPECT_EQ(label + nodeA->getName(), "anodeA");
            },
            nodeA);
        b = listen("hit", "b", child("nodeB"));
        listen("hit", "c");
        harness.frames(1);  // the parent and the dispatcher hold the only references

        EXPECT_EQ(post("hit"), c.firstPost);
        EXPECT_EQ(post("hit"), c.secondPost);

        events().removeAllListeners();
        scene->removeAllChildren();
        harness.frames(1);
    }
}

TEST_F(CustomEvents, ListenerWithoutCallbackIsRefused) {
    EXPECT_EQ(events().addCustomListener("enemyDieCall", nullptr), nullptr);
    EXPECT_TRUE(harness.log().contains("no callback"));
    EXPECT_TRUE(post("enemyDieCall").empty());

    // Removing twice, or removing null, is harmless.
    CustomListener* once = listen("enemyDieCall", "once");
    events().removeCustomListener(once);
    events().removeCustomListener(once);
    events().removeCustomListener(nullptr);
    EXPECT_TRUE(post("enemyDieCall").empty());
}

}  // namespace
}  // namespace ke
