#pragma once
// The settings overlay over the main menu: a music switch, a sound switch and a back button that
// brings a fresh main menu. Every touch outside those stops here.
#include "engine/core/scene.h"
#include "game/widgets/TovikDelegator.h"

namespace ke {
class MenuItem;
}

class SettingLayer : public ke::LayerColor, public TovikDelegator {
  public:
    static SettingLayer* create();
    bool init() override;

    bool onTouchBegan(ke::Touch* touch) override;
    // A switch was flipped; it already shows its new state.
    void onMenuSelected(ke::MenuItem* item);
    // The back button, whatever its tag.
    void callback(int tag) override;
};
