#pragma once
// The loading scene: plays the "loading" animation of its scene file once and then asks for the
// main menu; its "TextSkip" text ends it early.
#include "engine/core/scene.h"

namespace ke {
class Timeline;
}

class LoadingScene : public ke::Layer {
  public:
    static ke::Scene* createScene();
    static LoadingScene* create();
    bool init() override;

    void onEntranceFinished() override;
    // Asks the router for the main menu.
    void onLoadingEnd();

  private:
    // Runs on the scene file's root, which this layer holds; null when the file has no timeline.
    ke::Timeline* timeline = nullptr;
};
