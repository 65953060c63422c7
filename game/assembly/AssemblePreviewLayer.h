#pragma once
// The finished gun before the first assembly step: it stands assembled out of its pieces, and one
// second after it has appeared every piece shakes, jumps outwards with a bang and, a moment later,
// flies off while growing, one after the other. Then the whole preview slides off to the left, an
// interstitial advertisement is asked for and the owner is told through
// AssembleDelegator::nextStep(). The preview takes no touches.
//
// A piece is any node below the scene file's root named "part_", letters or digits, "_dest": the
// names the steps give the outlines of the same parts.
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/scene.h"

class AssembleDelegator;

class AssemblePreviewLayer : public ke::Layer {
  public:
    // The gun shakes from 1.0 s and bursts at 1.6 s; piece i flies at kFlightStart + kStagger * i,
    // the first piece last (at kFlightStart + kStagger * n); the slide-off follows it by kSlideDelay.
    static constexpr float kShakeStart = 1.0f;
    static constexpr float kFlightStart = 2.65f;
    static constexpr float kStagger = 0.03f;
    static constexpr float kSlideDelay = 0.5f;
    static constexpr float kSlideSeconds = 1.0f;

    // The preview of the scene file, reporting to delegator; null only when the layer cannot be made.
    static AssemblePreviewLayer* create(const char* file, AssembleDelegator* delegator);
    bool init() override;
    // Starts the explosion.
    void onEntranceFinished() override;

    virtual AssembleDelegator* getDelegator() const { return delegator; }
    virtual void setDelegator(AssembleDelegator* owner) { delegator = owner; }

    // Builds the assembled gun from its scene file; a file that does not load leaves it empty.
    void loadLayer(const char* file);
    // The search's visit: keeps the piece and lets the search go on.
    bool onChildrenEnumarate(ke::Node* piece);
    // Plays an effect under the player's sound switch.
    void play(const char* sound);
    // The slide-off to the left, once the first piece has gone.
    void leavingStart();
    // The end of the slide-off.
    void leave();

    const std::vector<ke::RefPtr<ke::Node>>& getPieces() const { return pieces; }
    ke::Node* getSceneRoot() const { return sceneRoot; }

  private:
    void explode(ke::Node* piece, int index);

    AssembleDelegator* delegator = nullptr;  // not owned: the scene outlives its preview
    ke::Node* sceneRoot = nullptr;           // a child of this layer
    std::vector<ke::RefPtr<ke::Node>> pieces;
};
