#include "game/widgets/ConfirmNode.h"

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/ui/scene_file.h"
#include "game/widgets/ConfirmDelegator.h"
#include "game/widgets/TovikButton.h"

namespace {

// --- what every window takes from the resources (frames of the menu's sheet "UIPlist.plist").
// The owners name the window files; the three the game ships are listed here so that the resource
// check finds both holders in each of them.
[[maybe_unused]] constexpr const char* kSceneRate = "node_window_rate.csb";
[[maybe_unused]] constexpr const char* kSceneMoreGuns = "node_window_more_guns.csb";
[[maybe_unused]] constexpr const char* kSceneBattle = "node_window_battle.csb";
constexpr const char* kChildGoHolder = "node_go";
constexpr const char* kChildCloseHolder = "node_cancel";
constexpr const char* kFrameGo = "ui/btn_go.png";
constexpr const char* kFrameClose = "ui/btn_x.png";

// The window pops in from a tenth of its size and overshoots a little before it settles.
constexpr float kStartScale = 0.1f;
constexpr float kShownScale = 1.0f;
constexpr float kSpringSeconds = 0.4f;

}  // namespace

ConfirmNode* ConfirmNode::createConfirmNode(const char* path, ConfirmDelegator* owner) {
    ConfirmNode* node = ke::makeAutoreleased<ConfirmNode>();
    if (!node) {
        return nullptr;
    }
    node->setWindow(path);
    node->setConfirmDelegator(owner);
    return node;
}

void ConfirmNode::setWindow(const char* path) {
    if (!path) {
        ke::log("window: no scene file named; the window stays empty");
        return;
    }
    // The engine has logged why the file did not load; an empty window shows and blocks nothing,
    // and the owner's removal by tag still finds it.
    window = ke::SceneFile::createNode(path);
    if (!window) {
        return;
    }
    addChild(window);

    // The buttons sit above the window and are asked first; every other touch on the screen ends
    // here, so nothing under the window reacts while it is shown.
    blocker = ke::blockTouches(window);

    addButton(path, kChildGoHolder, kFrameGo, kGoTag);
    addButton(path, kChildCloseHolder, kFrameClose, kCloseTag);
    window->setScale(kStartScale);
}

void ConfirmNode::addButton(const char* path, const char* holderName, const char* frameName, int tag) {
    ke::Node* holder = window->getChildByName(holderName);
    if (!holder) {
        ke::log("window %s: no \"%s\" under its root; the window goes without that button", path, holderName);
        return;
    }
    TovikButton* button = TovikButton::create(frameName, this);
    button->setTag(tag);
    button->setPosition(0, 0);
    holder->addChild(button);
}

void ConfirmNode::onEntranceFinished() {
    ke::Node::onEntranceFinished();
    if (window) {
        window->runAction(ke::act::ease(ke::Ease::kBackOut, ke::act::scaleTo(kSpringSeconds, kShownScale)));
    }
}

void ConfirmNode::callback(int buttonTag) {
    if (!confirmDelegator) {
        return;
    }
    // The owner usually removes this window from inside its answer.
    const ke::RefPtr<ConfirmNode> keepAlive(this);
    confirmDelegator->callback(getTag(), buttonTag);
}

ConfirmDelegator* ConfirmNode::getConfirmDelegator() const {
    return confirmDelegator;
}

void ConfirmNode::setConfirmDelegator(ConfirmDelegator* delegator) {
    confirmDelegator = delegator;
}
