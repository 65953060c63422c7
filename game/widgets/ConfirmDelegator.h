#pragma once
// What a pop-up window tells its owner: which window (its tag) and which of its buttons (its tag).

class ConfirmDelegator {
  public:
    virtual void callback(int windowTag, int buttonTag) = 0;
};
