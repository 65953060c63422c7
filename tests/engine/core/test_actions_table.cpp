// A node's first action, when it is a move, scale, turn, fade or wait (eased or not) or a sequence
// of those, is stepped as plain data in the action manager's table; every other action, and any
// further one of the same node, runs through its object. Here each such action runs both ways
// side by side, on frames of odd lengths and with code changing the nodes meanwhile, and both
// nodes must look the same to the bit, with the same answers from the actions themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "test_actions_support.h"

namespace ke {
namespace {

using action_tests::Stage;

constexpr float kFrame = 1.0f / 60;

struct Kind {
    const char* name;
    std::function<Action*()> make;
};

// Every kind the table keeps, each ease once, and sequences whose steps end inside a frame.
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> kKinds = {
        {"move by",
         [] {
             return act::moveBy(0.5f, {30, -12});
         }},
        {"move to",
         [] {
             return act::moveTo(0.3f, {-7, 41});
         }},
        {"scale by", [] { return act::scaleBy(0.4f, 1.5f, 0.5f); }},
        {"scale to", [] { return act::scaleTo(0.25f, 2.0f); }},
        {"rotate by", [] { return act::rotateBy(0.35f, -90); }},
        {"rotate to", [] { return act::rotateTo(0.2f, 45); }},
        {"fade in", [] { return act::fadeIn(0.3f); }},
        {"fade out", [] { return act::fadeOut(0.3f); }},
        {"fade to", [] { return act::fadeTo(0.45f, 90); }},
        {"delay", [] { return act::delay(0.2f); }},
        {"no length",
         [] {
             return act::moveBy(0, {5, 5});
         }},
        {"back-out move",
         [] {
             return act::ease(Ease::kBackOut, act::moveBy(0.5f, {20, 10}));
         }},
        {"back-in scale", [] { return act::ease(Ease::kBackIn, act::scaleTo(0.3f, 0.2f, 3.0f)); }},
        {"sine-in fade", [] { return act::ease(Ease::kSineIn, act::fadeTo(0.3f, 10)); }},
        {"cubic-in turn", [] { return act::ease(Ease::kCubicIn, act::rotateBy(0.4f, 270)); }},
        {"cubic-out scale by", [] { return act::ease(Ease::kCubicOut, act::scaleBy(0.3f, 3.0f)); }},
        {"sequence",
         [] {
             return act::sequence({act::ease(Ease::kBackOut, act::moveBy(0.2f, {9, 3})), act::delay(0),
                                   act::scaleBy(0.1f, 2.0f), act::fadeTo(0.3f, 90), act::rotateTo(0, 45),
                                   act::moveTo(0.05f, {1, 2})});
         }},
        {"sequence of one", [] { return act::sequence({act::rotateBy(0.3f, 15)}); }},
    };
    return kKinds;
}

// Frame lengths a game can hand the actions: ordinary frames, a long stall that crosses several
// steps at once, and lengths that add no time.
float frameLength(int frame) {
    static const float kLengths[] = {kFrame, kFrame,     0.35f,
                                     0,      kFrame / 3, std::numeric_limits<float>::quiet_NaN(),
                                     -1,     kFrame,     kFrame * 2};
    return kLengths[frame % (sizeof(kLengths) / sizeof(kLengths[0]))];
}

void expectSameLook(const Node* table, const Node* object, const std::string& when) {
    // Compared exactly: both ways must do the same arithmetic.
    EXPECT_EQ(table->getPosition().x, object->getPosition().x) << when;
    EXPECT_EQ(table->getPosition().y, object->getPosition().y) << when;
    EXPECT_EQ(table->getScaleX(), object->getScaleX()) << when;
    EXPECT_EQ(table->getScaleY(), object->getScaleY()) << when;
    EXPECT_EQ(table->getRotation(), object->getRotation()) << when;
    EXPECT_EQ(table->getOpacity(), object->getOpacity()) << when;
}

// The same action on two nodes: `table` runs it as its first action, `object` behind an endless
// wait (a repeat, which is never kept in the table), which keeps it an object.
struct Twins {
    Node* table;
    Node* object;
    RefPtr<Action> tableAction;
    RefPtr<Action> objectAction;
    RefPtr<Action> wait;

    Twins(Stage& stage, const std::function<Action*()>& make) : table(stage.add()), object(stage.add()) {
        for (Node* node : {table, object}) {
            node->setPosition(3, 4);
            node->setScale(1.25f, 0.75f);
            node->setRotation(10);
            node->setOpacity(200);
        }
        wait = object->runAction(act::repeatForever(act::delay(10)));
        tableAction = table->runAction(make());
        objectAction = object->runAction(make());
    }

    // Stops both actions (if still running) and runs another on both.
    void replace(const std::function<Action*()>& make) {
        table->stopAction(tableAction.get());
        object->stopAction(objectAction.get());
        tableAction = table->runAction(make());
        objectAction = object->runAction(make());
    }

    // Both nodes' own actions, the endless wait left out.
    void expectSameAnswers(const std::string& when) const {
        const size_t waits = wait->getTarget() ? 1 : 0;
        EXPECT_EQ(table->getNumberOfRunningActions() + waits, object->getNumberOfRunningActions()) << when;
        EXPECT_EQ(tableAction->isDone(), objectAction->isDone()) << when;
        EXPECT_EQ(tableAction->getTarget() == table, objectAction->getTarget() == object) << when;
        EXPECT_EQ(tableAction->getTarget() == nullptr, objectAction->getTarget() == nullptr) << when;
    }
};

// What happens to both twins between two frames.
enum class Meddle { kNothing, kCodeChangesTheNodes, kStop, kStopByTag, kRemoveTheNodes, kSecondMove };

void meddle(Meddle how, int frame, Twins& twins) {
    constexpr int kTag = 7;
    for (Node* node : {twins.table, twins.object}) {
        switch (how) {
            case Meddle::kNothing:
                break;
            case Meddle::kCodeChangesTheNodes:
                // Relative actions fold such changes in; a scale of 0 leaves a scale by nothing
                // to fold in as a ratio.
                if (frame == 2) {
                    node->setPosition(node->getPosition() + Vec2(5, -3));
                    node->setRotation(node->getRotation() + 30);
                    node->setOpacity(100);
                    node->setScale(0, 2);
                } else if (frame == 3) {
                    node->setScale(0.5f, 0.5f);
                }
                break;
            case Meddle::kStop:
                if (frame == 2) {
                    node->stopAction(node == twins.table ? twins.tableAction.get()
                                                         : twins.objectAction.get());
                }
                break;
            case Meddle::kStopByTag:
                if (frame == 0) {
                    (node == twins.table ? twins.tableAction : twins.objectAction)->setTag(kTag);
                } else if (frame == 2) {
                    node->stopActionByTag(kTag);
                }
                break;
            case Meddle::kRemoveTheNodes:
                if (frame == 2) {
                    node->removeFromParent();
                }
                break;
            case Meddle::kSecondMove:
                if (frame == 1) {
                    node->runAction(act::moveBy(0.3f, {-8, 16}));
                }
                break;
        }
    }
}

TEST(ActionTable, EveryKindStepsAsItsObjectWouldWhateverHappensMeanwhile) {
    const std::vector<std::pair<Meddle, const char*>> meddles = {
        {Meddle::kNothing, "run to its end"},       {Meddle::kCodeChangesTheNodes, "code changes the nodes"},
        {Meddle::kStop, "stopped midway"},          {Meddle::kStopByTag, "stopped by tag"},
        {Meddle::kRemoveTheNodes, "nodes removed"}, {Meddle::kSecondMove, "a second move runs beside it"},
    };
    ActionManager& actions = Director::get().getActionManager();
    for (const Kind& kind : kinds()) {
        for (const auto& [how, what] : meddles) {
            Stage stage;
            Twins twins(stage, kind.make);
            const std::string name = std::string(kind.name) + ", " + what;
            for (int frame = 0; frame < 40; ++frame) {
                meddle(how, frame, twins);
                actions.update(frameLength(frame));
                const std::string when = name + ", frame " + std::to_string(frame);
                expectSameLook(twins.table, twins.object, when);
                twins.expectSameAnswers(when);
            }
            // Long enough for every kind to end.
            EXPECT_TRUE(twins.tableAction->getTarget() == nullptr) << name;
        }
    }
}

// A crowd of every kind at once: rows are given up and made again at the table's end (a stopped
// action replaced, or one that ended) and the table is tidied between frames, so the other rows
// move while they are midway; and a call made in the middle of a frame's pass gives many new nodes
// their first actions, which grows the table under that pass. Every row must stay with its node.
TEST(ActionTable, ACrowdStepsAsItsObjectsWouldWhileRowsAreReplacedAndTheTableGrows) {
    ActionManager& actions = Director::get().getActionManager();
    const std::vector<Kind>& all = kinds();
    Stage stage;
    std::vector<Twins> crowd;
    for (size_t i = 0; i < 150; ++i) {
        crowd.emplace_back(stage, all[i % all.size()].make);
    }
    const auto moreTwins = [&] {
        for (size_t i = 0; i < 200; ++i) {
            crowd.emplace_back(stage, all[(i * 5) % all.size()].make);
        }
    };
    stage.add()->runAction(act::sequence({act::delay(2 * kFrame), act::call(moreTwins)}));
    for (int frame = 0; frame < 40; ++frame) {
        for (size_t i = 0; i < crowd.size(); ++i) {
            if ((i + static_cast<size_t>(frame)) % 7 == 0) {
                crowd[i].replace(all[(i + static_cast<size_t>(frame)) % all.size()].make);
            }
        }
        actions.update(frameLength(frame));
        for (size_t i = 0; i < crowd.size(); ++i) {
            const std::string when = "twin " + std::to_string(i) + ", frame " + std::to_string(frame);
            expectSameLook(crowd[i].table, crowd[i].object, when);
            crowd[i].expectSameAnswers(when);
        }
    }
    EXPECT_EQ(crowd.size(), 350u);
}

TEST(ActionTable, ACloneOfARunningActionStartsFromItsBeginning) {
    ActionManager& actions = Director::get().getActionManager();
    for (const Kind& kind : kinds()) {
        Stage stage;
        Node* first = stage.add();
        Action* running = first->runAction(kind.make());
        actions.update(0.1f);
        Twins twins(stage, [running] { return running->clone(); });
        for (int frame = 0; frame < 30; ++frame) {
            actions.update(frameLength(frame));
            expectSameLook(twins.table, twins.object,
                           std::string(kind.name) + ", frame " + std::to_string(frame));
        }
    }
}

// A node's actions step in the order they were run, whichever way each is stepped: of two
// absolute moves the later one writes last, and the one behind goes on when the first ends.
TEST(ActionTable, ANodeMixingKeptAndObjectActionsKeepsTheirOrder) {
    Stage stage;
    Node* keptFirst = stage.add();
    keptFirst->runAction(act::moveTo(0.5f, {100, 0}));                                  // kept in the table
    keptFirst->runAction(act::sequence({act::moveTo(1, {0, 100}), act::call([] {})}));  // an object
    Node* objectFirst = stage.add();
    std::vector<int> order;
    objectFirst->runAction(act::sequence({act::delay(0.05f), act::call([&order] { order.push_back(1); })}));
    objectFirst->runAction(act::moveTo(1, {0, 100}));
    objectFirst->runAction(act::sequence({act::delay(0.05f), act::call([&order] { order.push_back(2); })}));
    ActionManager& actions = Director::get().getActionManager();
    for (int frame = 1; frame <= 70; ++frame) {
        actions.update(kFrame);
        // The object move ran second: each frame it writes over the kept one, which ends first.
        const float t = std::min(1.0f, static_cast<float>(frame) * kFrame);
        EXPECT_EQ(keptFirst->getPosition().x, 0) << "frame " << frame;
        EXPECT_NEAR(keptFirst->getPosition().y, 100 * t, 1e-3) << "frame " << frame;
    }
    EXPECT_EQ(keptFirst->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(keptFirst->getPosition(), Vec2(0, 100));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(objectFirst->getPosition(), Vec2(0, 100));
}

}  // namespace
}  // namespace ke
