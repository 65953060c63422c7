#include "platform/desktop/player.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/ui/widgets.h"

namespace desktop {
namespace {

// The harness counts a frame that falls short of the asked time by less than this as enough.
constexpr double kTimeTolerance = 1e-6;

void goBackground(bool background) {
    if (ke::Application* application = ke::Application::getInstance()) {
        if (background) {
            application->onEnterBackground();
        } else {
            application->onEnterForeground();
        }
    }
}

// Whether node is inner itself or lies somewhere inside it.
bool isWithin(const ke::Node* node, const ke::Node* inner) {
    for (const ke::Node* at = node; at; at = at->getParent()) {
        if (at == inner) {
            return true;
        }
    }
    return false;
}

// The screen or overlay a node is part of: the nearest layer (or the scene) it lies in, itself
// included.
const ke::Node* screenOf(const ke::Node* node) {
    const ke::Node* at = node;
    while (at->getParent() && !dynamic_cast<const ke::Layer*>(at)) {
        at = at->getParent();
    }
    return at;
}

// A listener that takes a touch and wants nothing more of it is a window's guard: it is there only
// to stop the touch reaching what lies beneath.
bool isGuard(const ke::TouchListener& listener) {
    return !listener.onTouchMoved && !listener.onTouchEnded && !listener.onTouchCancelled;
}

}  // namespace

// Whoever took the press decides. The node itself, a part of it or what it is part of took the tap
// meant; so did a menu, button or layer of the node's own screen (a switch drawn over the marker
// it stands on). Anything else (a window's guard, a dimmer, another screen over it) covers it:
// the description of the first claimant that does, or empty when the tap reached the node.
std::string ScriptPlayer::coverOf(const ke::Node* target) {
    std::string takenBy;
    for (const ke::TouchListener* claimant : ke::Director::get().getEventDispatcher().getClaimants(0)) {
        const ke::Node* owner = claimant->getNode();
        const bool meant = owner && (isWithin(owner, target) || isWithin(target, owner) ||
                                     (!isGuard(*claimant) && screenOf(owner) == screenOf(target)));
        if (meant) {
            return {};
        }
        if (takenBy.empty()) {
            takenBy = !owner                     ? std::string("a listener above every node")
                      : owner->getName().empty() ? "a node tagged " + std::to_string(owner->getTag())
                                                 : "'" + owner->getName() + "'";
        }
    }
    return takenBy;
}

ScriptPlayer::ScriptPlayer(ke::testing::Harness& harness, Transcript& transcript, Camera* camera,
                           std::string shotsDir)
    : harness_(harness), transcript_(transcript), camera_(camera), shotsDir_(std::move(shotsDir)) {}

PlayOutcome ScriptPlayer::play(const Script& script) {
    PlayOutcome outcome;
    for (const Command& command : script.commands) {
        if (command.kind == Command::Kind::kQuit) {
            break;
        }
        if (std::string fault = run(command); !fault.empty()) {
            outcome.status = 1;
            outcome.message = script.source + ":" + std::to_string(command.line) + ": " + fault;
            break;
        }
    }
    outcome.shots = static_cast<int>(shotFiles_.size());
    outcome.shotFiles = shotFiles_;
    return outcome;
}

std::string ScriptPlayer::run(const Command& command) {
    using Kind = Command::Kind;
    switch (command.kind) {
        case Kind::kWait:
            harness_.seconds(command.seconds);
            return {};
        case Kind::kFrames:
            harness_.frames(command.count);
            return {};
        case Kind::kTap:
            harness_.tap(command.from);
            return {};
        case Kind::kPress:
            harness_.press(command.from);
            return {};
        case Kind::kMove:
            harness_.move(command.from);
            return {};
        case Kind::kRelease:
            harness_.release(command.from);
            return {};
        case Kind::kCancel:
            harness_.cancel(command.from);
            return {};
        case Kind::kDrag:
            drag(command.from, command.to, command.seconds);
            return {};
        case Kind::kTapNode:
            return tapNode(command.text);
        case Kind::kDragNode: {
            const ke::Node* node = harness_.find(command.text);
            if (!node) {
                return "drag-node: no visible node '" + command.text + "' on the stage";
            }
            const ke::Vec2 from = ke::testing::Harness::centreOf(node);
            drag(from, from + command.to, command.seconds);
            return {};
        }
        case Kind::kPressNode:
        case Kind::kMoveNode:
        case Kind::kReleaseNode:
            return touchNode(command);
        case Kind::kTapItem:
            return tapItem(command.text, command.count);
        case Kind::kShot:
            return shoot(command.text);
        case Kind::kBackground:
        case Kind::kForeground:
            goBackground(command.kind == Kind::kBackground);
            return {};
        case Kind::kExpect:
            if (!transcript_.contains(command.text)) {
                return "expect: no transcript line so far holds '" + command.text + "'";
            }
            return {};
        case Kind::kExpectNode:
            if (!harness_.find(command.text)) {
                return "expect-node: no visible node '" + command.text + "' on the stage";
            }
            return {};
        case Kind::kQuit:
            return {};
    }
    return {};
}

// One phase of the touch at the centre of the node the command names: a part held over its place.
std::string ScriptPlayer::touchNode(const Command& command) {
    using Kind = Command::Kind;
    const bool found = command.kind == Kind::kPressNode  ? harness_.pressNode(command.text)
                       : command.kind == Kind::kMoveNode ? harness_.moveToNode(command.text)
                                                         : harness_.releaseNode(command.text);
    if (!found) {
        const char* name = command.kind == Kind::kPressNode  ? "press-node"
                           : command.kind == Kind::kMoveNode ? "move-node"
                                                             : "release-node";
        return std::string(name) + ": no visible node '" + command.text + "' on the stage";
    }
    return {};
}

std::string ScriptPlayer::tapNode(const std::string& selector) {
    ke::Node* node = harness_.find(selector);
    if (!node) {
        return "tap-node: no visible node '" + selector + "' on the stage";
    }
    const ke::RefPtr<ke::Node> target(node);
    const ke::Vec2 at = ke::testing::Harness::centreOf(node);
    harness_.press(at);
    const std::string takenBy = coverOf(target.get());
    harness_.frames(1);
    harness_.release(at);
    if (!takenBy.empty()) {
        return "tap-node: '" + selector + "' is covered: " + takenBy + " took the tap";
    }
    return {};
}

void ScriptPlayer::drag(const ke::Vec2& from, const ke::Vec2& to, double seconds) {
    const double interval = ke::Director::get().getAnimationInterval();
    const int steps = std::max(1, static_cast<int>(std::ceil((seconds - kTimeTolerance) / interval)));
    harness_.press(from);
    for (int step = 1; step <= steps; ++step) {
        harness_.frames(1);
        const float t = static_cast<float>(step) / static_cast<float>(steps);
        harness_.move(from + (to - from) * t);
    }
    harness_.release(to);
}

std::string ScriptPlayer::tapItem(const std::string& listName, long long index) {
    auto* list = dynamic_cast<ke::ListView*>(harness_.find(listName));
    if (!list) {
        return "tap-item: no visible list view '" + listName + "' on the stage";
    }
    if (index < 0 || static_cast<size_t>(index) >= list->getItemCount()) {
        return "tap-item: list view '" + listName + "' has " + std::to_string(list->getItemCount()) +
               " items; there is no item " + std::to_string(index);
    }
    ke::Node* item = list->getItems()[static_cast<size_t>(index)];
    const auto inView = [&] {
        return list->getWorldBox().containsPoint(ke::testing::Harness::centreOf(item));
    };
    if (!inView()) {
        list->jumpToItem(static_cast<size_t>(index));
    }
    if (!inView()) {
        return "tap-item: item " + std::to_string(index) + " of '" + listName +
               "' cannot be scrolled into view";
    }
    harness_.tap(ke::testing::Harness::centreOf(item));
    return {};
}

std::string ScriptPlayer::shoot(const std::string& name) {
    if (!camera_) {
        return {};
    }
    if (!shotsDirReady_) {
        std::error_code error;
        std::filesystem::create_directories(shotsDir_, error);
        if (error) {
            return "shot: cannot make the folder " + shotsDir_ + ": " + error.message();
        }
        shotsDirReady_ = true;
    }
    const std::string path = (std::filesystem::path(shotsDir_) / (name + ".png")).string();
    std::string fault;
    if (!camera_->shoot(path, &fault)) {
        return "shot: cannot write " + path + ": " + fault;
    }
    shotFiles_.push_back(path);
    transcript_.add("shot", path);
    return {};
}

}  // namespace desktop
