// tap-node's verdict on every screen the tour visits: each time the tour has brought up a screen
// with something new to tap, every node a finger could tap there is pressed at its centre, and the
// script player must call it covered exactly when what takes the press belongs to another screen
// or window (a dimmer, an overlay, a pop-up window over it). A menu, button or layer of the node's
// own screen that takes it is the tap meant.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/scene.h"
#include "engine/ui/menu.h"
#include "game/widgets/ConfirmNode.h"
#include "platform/desktop/player.h"
#include "platform/desktop/program.h"
#include "platform/desktop/script.h"
#include "platform/desktop/session.h"
#include "platform/desktop/transcript.h"

namespace {

bool isWithin(const ke::Node* node, const ke::Node* outer) {
    for (const ke::Node* at = node; at; at = at->getParent()) {
        if (at == outer) {
            return true;
        }
    }
    return false;
}

bool shown(const ke::Node* node) {
    for (const ke::Node* at = node; at; at = at->getParent()) {
        if (!at->isVisible()) {
            return false;
        }
    }
    return true;
}

// The screen or overlay a node belongs to: the nearest layer or pop-up window it lies in.
const ke::Node* overlayOf(const ke::Node* node) {
    const ke::Node* at = node;
    while (at->getParent() && !dynamic_cast<const ke::Layer*>(at) && !dynamic_cast<const ConfirmNode*>(at)) {
        at = at->getParent();
    }
    return at;
}

// Every node a finger could tap now (a menu stands for its items; whole-screen layers are where a
// tap lands, not something to aim at).
std::vector<ke::Node*> tappableNow() {
    std::vector<ke::Node*> found;
    for (ke::Node* node : ke::Director::get().getEventDispatcher().getTouchableNodes()) {
        if (dynamic_cast<ke::Layer*>(node) || !shown(node)) {
            continue;
        }
        if (dynamic_cast<ke::Menu*>(node)) {
            for (ke::Node* item : node->getChildren()) {
                if (shown(item)) {
                    found.push_back(item);
                }
            }
        } else {
            found.push_back(node);
        }
    }
    return found;
}

// What tells one screen from the next: the kinds, names and tags of what can be tapped.
std::set<std::tuple<std::string, std::string, int>> screenSignature(const std::vector<ke::Node*>& tappable) {
    std::set<std::tuple<std::string, std::string, int>> signature;
    for (const ke::Node* node : tappable) {
        signature.insert({typeid(*node).name(), node->getName(), node->getTag()});
    }
    return signature;
}

std::string describe(const ke::Node* node) {
    std::string text = typeid(*node).name();
    text +=
        node->getName().empty() ? " tagged " + std::to_string(node->getTag()) : " '" + node->getName() + "'";
    return text;
}

TEST(TapNode, OnEveryScreenTheTourVisitsOnlyAnOverlayCoversANode) {
    int meant = 0;
    int covered = 0;
    for (desktop::TourLeg& leg : desktop::tourLegs()) {
        SCOPED_TRACE(leg.source);
        desktop::ParsedScript parsed = desktop::parseScript(leg.script, leg.source);
        ASSERT_TRUE(parsed.script);
        desktop::Transcript transcript(nullptr);
        desktop::SessionConfig config;
        config.startTime = 1;
        config.sets = leg.sets;
        ke::testing::Harness harness;  // the virtual clock the script plays on, made before the session
        desktop::Session session(config, transcript);
        ASSERT_TRUE(session.launch());
        desktop::ScriptPlayer player(harness, transcript, nullptr, "");
        ke::EventDispatcher& events = ke::Director::get().getEventDispatcher();

        std::set<std::tuple<std::string, std::string, int>> lastSwept;
        for (const desktop::Command& command : parsed.script->commands) {
            SCOPED_TRACE("before line " + std::to_string(command.line));
            const std::vector<ke::Node*> tappable = tappableNow();
            if (screenSignature(tappable) != lastSwept) {
                lastSwept = screenSignature(tappable);
                for (const ke::Node* node : tappable) {
                    SCOPED_TRACE(describe(node));
                    const ke::Vec2 at = ke::testing::Harness::centreOf(node);
                    harness.press(at);
                    const std::vector<ke::TouchListener*> claimants = events.getClaimants(0);
                    if (claimants.empty()) {  // a list's item scrolled out of its window
                        harness.cancel(at);
                        continue;
                    }
                    // The first to take the press belongs to another screen or window: covered.
                    const ke::Node* taker = claimants.front()->getNode();
                    const bool overlaid = !taker || !isWithin(node, overlayOf(taker));
                    const std::string cover = desktop::ScriptPlayer::coverOf(node);
                    harness.cancel(at);
                    EXPECT_EQ(!cover.empty(), overlaid) << cover;
                    (overlaid ? covered : meant) += 1;
                }
            }
            if (command.kind == desktop::Command::Kind::kQuit) {
                break;
            }
            ASSERT_EQ(player.runOne(command), "");
        }
    }
    // The sweep met both kinds: taps that reach their node and taps an overlay takes.
    EXPECT_GT(meant, 0);
    EXPECT_GT(covered, 0);
}

}  // namespace
