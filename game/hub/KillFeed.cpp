/*
 * Builds kill panels from a scene file and keeps the list that shows them short. createItem makes
 * a fresh panel, detached from its file's root, which append can then put at the end of the list.
 * Index 0 is therefore the oldest item, the one both append and dropOldest remove.
 */
#include "game/hub/KillFeed.h"

#include <string>

#include "engine/base/log.h"
#include "engine/base/ref.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"

namespace {

// --- what the feed takes from the resources
constexpr const char* kSceneItem = "minigames/killmessagelayer.csb";
constexpr const char* kChildPanel = "Panel_1";
constexpr const char* kChildHeadMark = "head";
constexpr const char* kChildBonusPicture = "buffImage";
constexpr const char* kChildBonusText = "buffText";

void hide(ke::Node* parent, const char* name) {
    if (ke::Node* child = parent->getChildByName(name)) {
        child->setVisible(false);
    }
}

// A null node fails both casts, so a panel without that child is left as it is.
void showNumber(ke::Node* node, int value) {
    const std::string text = std::to_string(value);
    if (auto* label = dynamic_cast<ke::Label*>(node)) {
        label->setString(text);
    } else if (auto* bitmapLabel = dynamic_cast<ke::BitmapLabel*>(node)) {
        bitmapLabel->setString(text);
    }
}

}  // namespace

namespace killfeed {

ke::Widget* createItem(bool headShot, int bonus) {
    ke::Node* root = ke::SceneFile::createNode(kSceneItem);
    if (!root) {
        return nullptr;
    }
    auto* panel = root->getChildByName<ke::Widget>(kChildPanel);
    if (!panel) {
        ke::log("%s: no layout \"%s\"; the kill is not shown in the feed", kSceneItem, kChildPanel);
        return nullptr;
    }
    if (!headShot) {
        hide(panel, kChildHeadMark);
    }
    // Any non-zero bonus is shown, a negative one with its minus sign.
    if (bonus != 0) {
        showNumber(panel->getChildByName(kChildBonusText), bonus);
    } else {
        hide(panel, kChildBonusPicture);
        hide(panel, kChildBonusText);
    }
    // The panel outlives the file's root it came in.
    ke::RefPtr<ke::Widget> held(panel);
    // Detaching gives up the parent's hold on the panel, so held must already own a reference.
    panel->removeFromParent(false);
    return held.autorelease();
}

void append(ke::ListView* list, ke::Node* item) {
    if (!list || !item) {
        return;
    }
    // With seven items, one removal leaves six and the push makes seven again.
    if (list->getItemCount() >= static_cast<size_t>(kMostItems)) {
        list->removeItem(0);
    }
    list->pushBackCustomItem(item);
}

void dropOldest(ke::ListView* list) {
    if (list && list->getItemCount() > 0) {
        list->removeItem(0);
    }
}

}  // namespace killfeed
