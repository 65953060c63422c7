#pragma once
// One step of the gun assembly: loose parts lie beside faint outlines of where they belong. The
// player drags a part with a finger; dropped on its outline it pops, shrinks into it and vanishes,
// and the outline shows at full strength. When no loose part is left, the step's "leaving"
// animation plays and the owner is told through AssembleDelegator::nextStep().
//
// The step's scene file holds everything: a part is a sprite anywhere below the root named
// "part_" and letters or digits; its outline is the child "<part name>_dest" of the root's child
// "node_dest".
#include <unordered_map>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/scene.h"
#include "engine/core/sprite.h"

namespace ke {
class Timeline;
}  // namespace ke

class AssembleDelegator;

class AssembleLayer : public ke::Layer {
  public:
    // An outline shows faint while its part is loose and at full strength while its part is held
    // or once it is in.
    static constexpr uint8_t kLooseOutlineOpacity = 85;
    static constexpr uint8_t kLitOutlineOpacity = 255;
    // Each box of the drop test is widened by this much on every side.
    static constexpr float kDropMargin = 5;

    // The step of the scene file, reporting to delegator; null only when the layer cannot be made.
    static AssembleLayer* create(const char* file, AssembleDelegator* delegator);
    bool init() override;
    void onEntranceFinished() override;
    bool onTouchBegan(ke::Touch* touch) override;
    void onTouchMoved(ke::Touch* touch) override;
    void onTouchEnded(ke::Touch* touch) override;
    // The system took the finger away (the app went to the background): the part stays where it
    // is, loose, and its outline goes faint again.
    void onTouchCancelled(ke::Touch* touch) override;

    virtual AssembleDelegator* getDelegator() const { return delegator; }
    virtual void setDelegator(AssembleDelegator* owner) { delegator = owner; }

    // Builds the step from its scene file; a file that does not load leaves the step empty.
    void loadLayer(const char* file);
    // The first loose part whose widened box holds the touch, or null.
    ke::Sprite* getSelectedPart(const ke::Touch* touch) const;
    // The outline of the part named partName, or null.
    ke::Node* getTargetPart(const std::string& partName) const;
    // A node's box on screen (its parent's scale counted) widened by kDropMargin on every side.
    ke::Rect getExpandBoundingBox(const ke::Node* part) const;
    // Starts "leaving" once no loose part is left and the last accepted one has vanished (also at
    // the end of "entering", for a step whose parts could not be shown).
    void checkMovableParts();
    // The end of "leaving": tells the owner.
    void assembleCompleted();

    const std::vector<ke::RefPtr<ke::Sprite>>& getParts() const { return parts; }
    ke::Sprite* getSelected() const { return selectedPart; }
    ke::Node* getSceneRoot() const { return sceneRoot; }

  private:
    void accept(ke::Sprite* part, const ke::Rect& partBox, const ke::Rect& outlineBox);

    AssembleDelegator* delegator = nullptr;  // not owned: the scene outlives its steps
    ke::Size visibleSize;
    ke::Vec2 visibleOrigin;
    ke::Node* sceneRoot = nullptr;  // a child of this layer
    ke::RefPtr<ke::Timeline> timeline;
    std::vector<ke::RefPtr<ke::Sprite>> parts;  // loose parts, in the order the search found them
    ke::Sprite* selectedPart = nullptr;         // one of parts while a finger holds it
    ke::Vec2 grabOffset;
    // Where each loose part lies in the tray (in its parent), as the scene file puts it.
    std::unordered_map<const ke::Node*, ke::Vec2> trayPlaces;
    int partsVanishing = 0;  // accepted parts whose animation still runs
    bool leaving = false;    // "leaving" has started: the step ends once
};
