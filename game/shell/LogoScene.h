#pragma once
// The first screen: the maker's logo in the middle of the screen fades out, then the loading
// scene takes over. Touches do nothing here.
#include "engine/core/scene.h"

class LogoScene : public ke::Layer {
  public:
    // A plain scene holding a new logo layer; null when the layer cannot be made.
    static ke::Scene* createScene();
    static LogoScene* create();
    bool init() override;

    // The fade starts once the scene is on the screen, so the player sees all of it.
    void onEntranceFinished() override;
    // Asks the router for the loading scene.
    void onFadeOutEnd();
};
