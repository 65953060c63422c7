#pragma once
// The "3, 2, 1" before every play: each number grows and fades in the middle of the screen with a
// beep, no touch gets through while it counts, and when the last number has gone the owner hears
// the layer's own tag through its delegator. The owner then removes the layer and starts play.
#include "engine/core/scene.h"

namespace ke {
class Label;
}

class TovikDelegator;

class MiniGameCountingLayer : public ke::Layer {
  public:
    // The count starts by itself once the layer is on the stage. delegator may be null: the count
    // then ends without a report and the layer stays, swallowing touches, until it is removed.
    static MiniGameCountingLayer* create(TovikDelegator* delegator);
    bool init() override;

    // Starts blocking touches and counts from 3.
    void onEntranceFinished() override;
    bool onTouchBegan(ke::Touch* touch) override;

    virtual TovikDelegator* getTovikDelagator() const;
    virtual void setTovikDelagator(TovikDelegator* delegator);

    // Shows number with its beep; the next number (or the report) follows when its animation ends.
    void startCounting(int number);
    // The animation of label, showing number, has ended.
    void onCountingDown(ke::Label* label, int number);

  private:
    TovikDelegator* delegator = nullptr;  // not owned: the owner is this layer's parent
};
