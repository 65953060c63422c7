#pragma once
// The loading overlay: dims the screen below it, takes every touch and shows two circles turning
// against each other above a line of text.
#include <string>
#include <utility>

#include "engine/core/scene.h"

class LoadingLayer : public ke::LayerColor {
  public:
    static LoadingLayer* create();
    bool init() override;

    // Starts the circles and writes the text; empty tips read "Loading...".
    void onEntranceFinished() override;
    // Every touch stops here while the overlay is up.
    bool onTouchBegan(ke::Touch* touch) override;

    virtual std::string getTips() const { return tips; }
    // Takes effect only before the overlay is added to a running scene.
    virtual void setTips(std::string text) { tips = std::move(text); }

  private:
    std::string tips;
};
