#pragma once
// What an assembly step or the exploding preview tells the assembly scene: it is finished.

class AssembleDelegator {
  public:
    virtual void nextStep() = 0;
};
