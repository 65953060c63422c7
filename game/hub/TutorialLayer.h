#pragma once
// The how-to-play overlay a mini game shows until the player has once skipped it: the game's
// tutorial scene file over a darkened screen and a skip button in the top-right corner. A tap
// anywhere closes it for this time only; the skip button also stores true under the game's key, so
// the game does not show it again. Either way the owner hears the layer's own tag.
//
// A hand shows what the page asks for, laid on the marker nodes of the game's file: a tap page
// holds "node_tap" (the hand presses there, in and out), a drag page "node_drag_from" and
// "node_drag_to" (the hand presses, slides from one to the other, lifts and starts over). The hand
// is only a picture: every touch still goes to the skip button or the overlay beneath it.
//
//   hostage rescue     "minigames/layer_tutorial_mg1.csb"  "Tutorial_MG1"
//   shooting training  "minigames/layer_tutorial_mg2.csb"  "Tutorial_MG2"
//   mini game four     "minigames/layer_tutorial_mg4.csb"  "Tutorial_MG4"
//   mini game five     "minigames/layer_tutorial_mg5.csb"  "Tutorial_MG5"
#include <string>

#include "engine/core/scene.h"
#include "game/widgets/TovikDelegator.h"

class TutorialLayer : public ke::LayerColor, public TovikDelegator {
  public:
    // Null only when the layer itself cannot be built. Without its scene file the overlay is
    // still shown, dark and without a skip button, and closes on a tap.
    static TutorialLayer* create(const std::string& csbPath, const std::string& key,
                                 TovikDelegator* delegator);
    using ke::LayerColor::init;
    bool init() override;

    // A tap outside the skip button closes the overlay for this time.
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    // The skip button, whatever its tag: remembers the tutorial as seen, then closes.
    void callback(int tag) override;

    // The hand's motion on the engine's clock. A tap: pressed in over kHandPressSeconds, held
    // kHandHoldSeconds, out again over kHandPressSeconds, once every kHandTapPeriod seconds. A drag:
    // pressed, slid along the path in kHandSlideSeconds, lifted, faded back to its start, once
    // every kHandDragPeriod seconds.
    static constexpr float kHandPressedScale = 0.8f;
    static constexpr float kHandPressSeconds = 0.15f;
    static constexpr float kHandHoldSeconds = 0.2f;
    static constexpr float kHandTapPeriod = 1.2f;
    static constexpr float kHandSlideSeconds = 1.0f;
    static constexpr float kHandDragPeriod = 2.0f;
    // Named so that tests and scripted play can find it on any frame shape.
    static constexpr const char* kHandName = "tutorial_hand";
    // The hand, or null on a page that asks for none (or when its picture is missing).
    ke::Node* getHand() const;

    virtual const std::string& getCsbPath() const;
    virtual void setCsbPath(const std::string& path);
    virtual const std::string& getKey() const;
    virtual void setKey(const std::string& key);
    virtual TovikDelegator* getTovikDelagator() const;
    virtual void setTovikDelagator(TovikDelegator* delegator);

  private:
    void addContent();
    void addHand(const ke::Node* root);
    void reportClosed();

    std::string csbPath;
    std::string key;
    TovikDelegator* delegator = nullptr;  // not owned: the owner is this layer's parent
    ke::Node* hand = nullptr;             // a child of this layer
};
