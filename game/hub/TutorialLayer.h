#pragma once
// The how-to-play overlay a mini game shows until the player has once skipped it: the game's
// tutorial scene file over a darkened screen and a skip button in the top-right corner. A tap
// anywhere closes it for this time only; the skip button also stores true under the game's key, so
// the game does not show it again. Either way the owner hears the layer's own tag.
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

    virtual const std::string& getCsbPath() const;
    virtual void setCsbPath(const std::string& path);
    virtual const std::string& getKey() const;
    virtual void setKey(const std::string& key);
    virtual TovikDelegator* getTovikDelagator() const;
    virtual void setTovikDelagator(TovikDelegator* delegator);

  private:
    void addContent();
    void reportClosed();

    std::string csbPath;
    std::string key;
    TovikDelegator* delegator = nullptr;  // not owned: the owner is this layer's parent
};
