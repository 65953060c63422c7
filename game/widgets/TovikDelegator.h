#pragma once
// What a button or widget tells its owner: the tag of the thing the player activated.
// Owners hold their widgets as children, so the widgets keep a plain pointer and never delete it.

class TovikDelegator {
  public:
    virtual void callback(int tag) = 0;
};
