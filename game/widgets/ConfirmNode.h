#pragma once
// The game's modal pop-up window: a window laid out in a scene file with a "go" button (tag 100)
// and a close button (tag 101). It springs in from a tenth of its size, and while it is shown
// nothing but its two buttons reacts to a touch. It decides nothing: a tap is reported to the
// owner as (this window's tag, the button's tag), and the owner acts and removes the window.
#include "engine/core/events.h"
#include "engine/core/node.h"
#include "game/widgets/TovikDelegator.h"

class ConfirmDelegator;

class ConfirmNode : public ke::Node, public TovikDelegator {
  public:
    static constexpr int kGoTag = 100;
    static constexpr int kCloseTag = 101;

    // The window of the scene file at path, reporting to owner (which may be null). The caller sets
    // the tag that names the window, its position, and adds it. A file that cannot be loaded gives
    // an empty window that shows and blocks nothing; null only when the node cannot be made.
    static ConfirmNode* createConfirmNode(const char* path, ConfirmDelegator* owner);

    // Builds the window from the scene file; called once, by createConfirmNode.
    void setWindow(const char* path);
    // The window's root node, or null when its file did not load.
    ke::Node* getWindow() const { return window; }

    // A button of the window was tapped: tells the owner which window and which button.
    void callback(int buttonTag) override;
    virtual ConfirmDelegator* getConfirmDelegator() const;
    virtual void setConfirmDelegator(ConfirmDelegator* delegator);

    // The spring-in, once the window is on a running screen.
    void onEntranceFinished() override;

  private:
    void addButton(const char* path, const char* holderName, const char* frameName, int tag);

    ke::Node* window = nullptr;                    // child of this node
    ConfirmDelegator* confirmDelegator = nullptr;  // not owned: the owner outlives its windows
    ke::TouchSubscription blocker;                 // on the window: nothing under it takes a touch
};
