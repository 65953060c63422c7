#pragma once
// The main menu: equip (the gun assembly), battle (the mini-game chooser), settings (the overlay)
// and more (the maker's portal), the menu music, and the promotion badge once the gun has been
// assembled.
#include "engine/core/scene.h"
#include "game/widgets/TovikDelegator.h"

namespace ke {
class Timeline;
}

class MainScene : public ke::Layer, public TovikDelegator {
  public:
    static ke::Scene* createScene();
    static MainScene* create();
    bool init() override;

    // Plays "entering" and asks for the menu music.
    void onEntranceFinished() override;
    // The tag of the tapped button.
    void callback(int tag) override;
    // The leaving animation started by the button tag has ended: go where that button leads.
    void onAnimateEnded(int tag);

  private:
    void addButton(const char* holderName, const char* frameName, int tag);

    // Runs on the scene file's root, which this layer holds; null when the file has no timeline.
    ke::Timeline* timeline = nullptr;
};
