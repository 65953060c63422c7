// The action manager: order, stopping, tags, pausing off the stage, and steps that remove their
// node, stop actions or replace the scene (run these under the sanitizers too).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/testing/harness.h"
#include "test_actions_support.h"

namespace ke {
namespace {

using action_tests::Stage;

// A node that notes when it is destroyed.
class Watched : public Node {
  public:
    static Watched* make(bool* gone) {
        auto* node = new Watched();
        node->gone_ = gone;
        node->autorelease();
        return node;
    }
    ~Watched() override { *gone_ = true; }

  private:
    bool* gone_ = nullptr;
};

// An action that counts how it is driven and ends after `steps` steps.
class Probe : public Action {
  public:
    static Probe* make(int steps) {
        auto* probe = new Probe();
        probe->steps_ = steps;
        probe->autorelease();
        return probe;
    }
    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        ++starts;
    }
    void stop() override {
        Action::stop();
        ++stops;
    }
    void step(float) override { ++stepped; }
    void update(float) override {}
    bool isDone() const override { return steps_ >= 0 && stepped >= steps_; }
    float getDuration() const override { return steps_ < 0 ? -1.0f : 0.0f; }
    Action* clone() const override { return make(steps_); }

    int starts = 0;
    int stops = 0;
    int stepped = 0;

  private:
    int steps_ = 0;
};

TEST(ActionManager, ANodesActionsStepInTheOrderTheyWereRun) {
    Stage stage;
    Node* node = stage.add();
    std::vector<int> order;
    for (int i = 1; i <= 3; ++i) {
        node->runAction(act::sequence({act::delay(0.05f), act::call([&order, i] { order.push_back(i); })}));
    }
    // Two absolute moves: the later one writes last each frame.
    node->runAction(act::moveTo(1, {100, 0}));
    node->runAction(act::moveTo(1, {0, 100}));
    stage.h.frames(60);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(node->getPosition(), Vec2(0, 100));
}

TEST(ActionManager, EveryActionThatEndsOrIsStoppedGetsOneStop) {
    const struct {
        const char* name;
        std::function<void(Node*, Probe*)> end;
    } cases[] = {
        {"finishes", [](Node*, Probe*) {}},
        {"stopped alone", [](Node* node, Probe* probe) { node->stopAction(probe); }},
        {"stopped with all", [](Node* node, Probe*) { node->stopAllActions(); }},
        {"stopped by tag", [](Node* node, Probe*) { node->stopActionByTag(7); }},
        {"node cleaned up", [](Node* node, Probe*) { node->removeFromParent(true); }},
        {"director reset", [](Node*, Probe*) { Director::get().reset(); }},
    };
    for (const auto& c : cases) {
        Stage stage;
        Node* node = stage.add();
        RefPtr<Probe> probe = Probe::make(3);
        probe->setTag(7);
        node->runAction(probe.get());
        EXPECT_EQ(node->getActionByTag(7), probe.get()) << c.name;
        stage.h.frames(1);
        c.end(node, probe.get());
        stage.h.frames(5);
        EXPECT_EQ(probe->starts, 1) << c.name;
        EXPECT_EQ(probe->stops, 1) << c.name;
        EXPECT_EQ(probe->getTarget(), nullptr) << c.name;
        EXPECT_EQ(probe->stepped, std::string(c.name) == "finishes" ? 3 : 1) << c.name;
    }
}

TEST(ActionManager, TagsCountsAndStoppingOneAction) {
    Stage stage;
    Node* node = stage.add();
    Action* slow = node->runAction(act::moveBy(10, {100, 0}));
    Action* tagged = act::rotateBy(10, 90);
    tagged->setTag(3);
    node->runAction(tagged);
    node->runAction(act::delay(0.5f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(node->getActionByTag(3), tagged);
    EXPECT_EQ(node->getActionByTag(4), nullptr);

    node->stopAction(slow);
    node->stopActionByTag(4);  // no such tag: nothing happens
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);
    stage.h.frames(30);  // the delay ends
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getPositionX(), 0);
    node->stopActionByTag(3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getActionByTag(3), nullptr);

    // The invalid tag stops nothing, with a log line.
    node->runAction(act::delay(1));
    node->stopActionByTag(Node::kInvalidTag);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(stage.h.log().contains("invalid tag"));
}

TEST(ActionManager, AnActionRunsOnOneNodeAtATimeAndCanRunAgainOnceEnded) {
    Stage stage;
    Node* first = stage.add();
    Node* second = stage.add();
    RefPtr<Action> move = act::moveBy(0.5f, {10, 0});
    first->runAction(move.get());
    second->runAction(move.get());
    EXPECT_TRUE(stage.h.log().contains("already running"));
    EXPECT_EQ(second->getNumberOfRunningActions(), 0u);
    stage.h.frames(30);
    EXPECT_FLOAT_EQ(first->getPositionX(), 10);

    // Ended: stopping it again changes nothing, running it again starts it afresh.
    first->stopAction(move.get());
    second->runAction(move.get());
    stage.h.frames(30);
    EXPECT_FLOAT_EQ(second->getPositionX(), 10);
    EXPECT_FLOAT_EQ(first->getPositionX(), 10);
}

TEST(ActionManager, ANodeThatRemovesItselfInItsOwnStepLivesUntilTheStepReturned) {
    const struct {
        const char* name;
        std::function<Action*(const bool* gone, bool* aliveAfter)> remove;
    } cases[] = {
        {"removeSelf", [](const bool*, bool*) { return act::removeSelf(); }},
        {"call-function that goes on using its node",
         [](const bool* gone, bool* aliveAfter) {
             return act::callWithNode([gone, aliveAfter](Node* node) {
                 node->removeFromParent(true);
                 node->setPosition(1, 1);
                 node->setVisible(false);
                 *aliveAfter = !*gone;
             });
         }},
        {"inside a spawn",
         [](const bool*, bool*) {
             return act::spawn({act::removeSelf(), act::delay(1)});
         }},
    };
    for (const auto& c : cases) {
        Stage stage;
        bool gone = false;
        bool aliveAfter = true;
        bool after = false;
        Node* node = stage.add(Watched::make(&gone));
        node->runAction(act::sequence(
            {act::delay(0.1f), c.remove(&gone, &aliveAfter), act::call([&] { after = true; })}));
        stage.h.frames(6);  // removed in the last of these frames, destroyed when its step returned
        EXPECT_TRUE(gone) << c.name;
        EXPECT_TRUE(aliveAfter) << c.name;
        EXPECT_FALSE(after) << c.name;  // the clean-up stopped the rest of the sequence
        EXPECT_EQ(stage.scene->getChildrenCount(), 0u) << c.name;
        stage.h.frames(60);
    }
}

TEST(ActionManager, AStepMayStopAndRunActionsOfItsNodeAndOthers) {
    Stage stage;
    Node* self = stage.add();
    Node* other = stage.add();
    Node* later = stage.add();  // steps after self in the frame
    bool rest = false;
    other->runAction(act::moveBy(1, {60, 0}));
    self->runAction(act::sequence({act::call([&] {
                                       self->stopAllActions();
                                       other->stopAllActions();
                                       self->runAction(act::moveBy(1, {60, 0}));
                                       later->runAction(act::moveBy(1, {60, 0}));
                                   }),
                                   act::call([&] { rest = true; })}));
    stage.h.frames(1);
    EXPECT_FALSE(rest);
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    // Run during the frame's steps: their first step comes with the next frame.
    EXPECT_EQ(self->getPositionX(), 0);
    EXPECT_EQ(later->getPositionX(), 0);
    stage.h.frames(60);
    EXPECT_FLOAT_EQ(self->getPositionX(), 60);
    EXPECT_FLOAT_EQ(later->getPositionX(), 60);
    EXPECT_FLOAT_EQ(other->getPositionX(), 1);
    EXPECT_FALSE(rest);
}

TEST(ActionManager, AStepMayRestartTheActionThatRunsIt) {
    Stage stage;
    Node* node = stage.add();
    int calls = 0;
    RefPtr<Action> loop;
    loop = act::sequence({act::moveBy(0.1f, {1, 0}), act::call([&] {
                              if (++calls < 3) {
                                  node->stopAction(loop.get());
                                  node->runAction(loop.get());
                              }
                          })});
    node->runAction(loop.get());
    stage.h.frames(60);
    EXPECT_EQ(calls, 3);
    EXPECT_NEAR(node->getPositionX(), 3, 1e-4);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    loop.reset();  // the sequence holds the function that holds it
}

TEST(ActionManager, AStepMayReplaceTheRunningScene) {
    Stage stage;
    bool oldGone = false;
    Node* old = stage.add(Watched::make(&oldGone));
    Scene* next = Scene::create();
    Node* fresh = Node::create();
    next->addChild(fresh);
    bool oldRest = false;
    old->runAction(act::sequence(
        {act::call([&] { Director::get().replaceScene(next); }), act::call([&] { oldRest = true; })}));
    old->runAction(act::moveBy(1, {10, 0}));
    fresh->runAction(act::moveBy(1, {60, 0}));  // off the stage until the scene runs
    stage.h.frames(1);
    EXPECT_TRUE(oldGone);
    EXPECT_FALSE(oldRest);
    EXPECT_EQ(Director::get().getRunningScene(), next);
    stage.h.frames(60);
    EXPECT_NEAR(fresh->getPositionX(), 60, 1e-4);
}

TEST(ActionManager, ActionsOfANodeOffTheStageWait) {
    Stage stage;
    RefPtr<Node> keep = Node::create();
    Node* node = keep.get();
    node->runAction(act::moveBy(1, {60, 0}));
    stage.h.frames(30);
    EXPECT_EQ(node->getPositionX(), 0);  // never on the stage yet

    stage.scene->addChild(node);
    stage.h.frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-4);

    node->removeFromParent(false);  // off the stage, actions kept
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    stage.h.frames(30);
    EXPECT_NEAR(node->getPositionX(), 30, 1e-4);

    stage.scene->addChild(node);
    stage.h.frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 60);

    // Children of a node that leaves wait too.
    Node* parent = stage.add();
    Node* child = Node::create();
    parent->addChild(child);
    child->runAction(act::rotateBy(1, 60));
    stage.h.frames(30);
    RefPtr<Node> keepParent(parent);
    parent->removeFromParent(false);
    stage.h.frames(30);
    EXPECT_NEAR(child->getRotation(), 30, 1e-4);
}

TEST(ActionManager, ANodeDestroyedWithRunningActionsTakesThemAlong) {
    Stage stage;
    bool gone = false;
    Node* node = stage.add(Watched::make(&gone));
    RefPtr<Probe> probe = Probe::make(-1);
    node->runAction(probe.get());
    node->runAction(act::blink(1, 3));
    node->runAction(act::repeatForever(act::moveBy(1, {10, 0})));
    stage.h.frames(3);
    node->removeFromParent(false);  // no clean-up: the last reference goes at the end of the frame
    stage.h.frames(3);
    EXPECT_TRUE(gone);
    EXPECT_EQ(probe->stops, 1);
    EXPECT_EQ(probe->getTarget(), nullptr);
    stage.h.frames(3);
}

TEST(ActionManager, NodesThatLoseTheirActionsLeaveEveryOtherNodesActionsFoundByTheirNode) {
    Stage stage;
    std::vector<Node*> nodes;
    std::vector<Action*> tagged;
    for (int i = 0; i < 8; ++i) {
        Node* node = stage.add();
        // Odd nodes run a second action that ends after a few frames, some with a third.
        Action* action = act::moveBy(10, {10, 0});
        action->setTag(100 + i);
        node->runAction(action);
        if (i % 2) {
            node->runAction(act::delay(0.05f * static_cast<float>(i)));
        }
        if (i % 3 == 0) {
            node->runAction(act::rotateBy(10, 30));
        }
        nodes.push_back(node);
        tagged.push_back(action);
    }
    // Whole nodes go out of the table between frames, one by stopping the action it alone runs,
    // and others end during a frame.
    nodes[0]->stopAllActions();
    nodes[4]->stopAction(tagged[4]);
    nodes[2]->stopActionByTag(102);
    stage.h.frames(30);
    // Another node's running action stopped through this node stops it where it runs.
    nodes[5]->stopAction(tagged[7]);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const bool stopped = i == 0 || i == 2 || i == 4 || i == 7;
        const bool turning = i == 3 || i == 6;
        EXPECT_EQ(nodes[i]->getActionByTag(100 + static_cast<int>(i)), stopped ? nullptr : tagged[i])
            << "node " << i;
        EXPECT_EQ(nodes[i]->getNumberOfRunningActions(), (stopped ? 0u : 1u) + (turning ? 1u : 0u))
            << "node " << i;
    }
    // Still stepping, each on its own node.
    const float before = nodes[1]->getPositionX();
    stage.h.frames(6);
    EXPECT_GT(nodes[1]->getPositionX(), before);
    EXPECT_EQ(nodes[0]->getPositionX(), 0);
}

// A move writes its node's position where the node keeps it: nodes going and others taking the
// places they left, in the middle of the moves, leave every move on its own node.
TEST(ActionManager, MovesLandOnTheirOwnNodesWhileNeighboursComeAndGo) {
    Stage stage;
    const auto startOf = [](int i, float x) { return Vec2(x + static_cast<float>(i), 2); };
    const auto moveOf = [](int i) { return Vec2(10, static_cast<float>(i % 9)); };
    std::vector<Node*> first;
    for (int i = 0; i < 300; ++i) {
        Node* node = stage.add();
        node->setPosition(startOf(i, 0));
        node->runAction(act::moveBy(1, moveOf(i)));
        first.push_back(node);
    }
    stage.h.frames(20);
    for (size_t i = 0; i < first.size(); i += 2) {
        first[i]->removeFromParent();  // gone at once: only the scene held it
    }
    std::vector<Node*> later;
    for (int i = 0; i < 150; ++i) {
        Node* node = stage.add();
        EXPECT_EQ(node->getPosition(), Vec2(0, 0)) << "a place left by a node starts afresh";
        node->setPosition(startOf(i, 1000));
        node->runAction(act::moveBy(0.5f, moveOf(i)));
        later.push_back(node);
    }
    stage.h.frames(120);
    for (size_t i = 1; i < first.size(); i += 2) {
        EXPECT_EQ(first[i]->getPosition(), startOf(static_cast<int>(i), 0) + moveOf(static_cast<int>(i)))
            << "first crowd, node " << i;
    }
    for (size_t i = 0; i < later.size(); ++i) {
        EXPECT_EQ(later[i]->getPosition(), startOf(static_cast<int>(i), 1000) + moveOf(static_cast<int>(i)))
            << "later crowd, node " << i;
    }
}

// Thousands of running actions, stopped in a scattered order: each stop finds its own action, the
// others stay found, and an action stopped can be run again (it is no longer "running").
TEST(ActionManager, StoppingScatteredActionsAmongThousandsKeepsEveryOtherFound) {
    Stage stage;
    std::vector<Node*> nodes;
    std::vector<RefPtr<Action>> actions;
    for (int i = 0; i < 1500; ++i) {
        Node* node = stage.add();
        nodes.push_back(node);
        for (int k = 0; k <= i % 3; ++k) {
            actions.emplace_back(act::moveBy(100, {1, 0}));
            node->runAction(actions.back().get());
        }
    }
    std::vector<bool> stopped(actions.size(), false);
    for (size_t n = 0; n < actions.size(); ++n) {
        const size_t i = (n * 7919) % actions.size();  // every action once, far from the last
        if (i % 5 < 3) {
            actions[i]->getTarget()->stopAction(actions[i].get());
            stopped[i] = true;
        }
    }
    size_t a = 0;
    for (size_t i = 0; i < nodes.size(); ++i) {
        size_t running = 0;
        for (size_t k = 0; k <= i % 3; ++k, ++a) {
            running += stopped[a] ? 0 : 1;
            EXPECT_EQ(actions[a]->getTarget(), stopped[a] ? nullptr : nodes[i]) << "action " << a;
        }
        ASSERT_EQ(nodes[i]->getNumberOfRunningActions(), running) << "node " << i;
    }
    // Stopping again is nothing; running a stopped action again is allowed.
    nodes[0]->stopAction(actions[0].get());
    nodes[0]->runAction(actions[0].get());
    EXPECT_EQ(actions[0]->getTarget(), nodes[0]);
    stage.h.frames(2);
    EXPECT_GT(nodes[0]->getPositionX(), 0);
}

}  // namespace
}  // namespace ke
