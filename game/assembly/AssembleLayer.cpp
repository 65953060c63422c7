#include "game/assembly/AssembleLayer.h"

#include <algorithm>

#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/sprite.h"
#include "engine/ui/scene_file.h"
#include "engine/ui/timeline.h"
#include "game/services/TovikManager.h"
#include "game/widgets/AssembleDelegator.h"

namespace {

// --- what every step takes from its scene file. The assemble file names the steps; the three the
// game ships are listed here so that the resource check finds the names below in them.
[[maybe_unused]] constexpr const char* kSceneStep1 = "assemble/assemble_step_1.csb";
[[maybe_unused]] constexpr const char* kSceneStep2 = "assemble/assemble_step_2.csb";
[[maybe_unused]] constexpr const char* kSceneStep3 = "assemble/assemble_step_3.csb";
constexpr const char* kChildOutlines = "node_dest";
constexpr const char* kAnimationEntering = "entering";
constexpr const char* kAnimationLeaving = "leaving";
constexpr const char* kSoundPickUp = "sound/sound08.wav";
constexpr const char* kSoundFitted = "sound/sound22.wav";
constexpr const char* kPartPrefix = "part_";
constexpr const char* kOutlineSuffix = "_dest";

// A part that fits pops to twice its size, then shrinks into its outline while sliding onto it.
constexpr float kPopScale = 2;
constexpr float kPopSeconds = 0.2f;
constexpr float kShrinkSeconds = 0.3f;
constexpr float kSlideSeconds = 0.2f;
// A part let go this close to its outline (between the widened boxes) was meant for it: it slides
// back to its place in the tray, so the player sees the drop was refused. Farther off it stays where
// it fell, moved aside on purpose.
constexpr float kNearMissReach = 60;
constexpr float kSlideBackSeconds = 0.25f;
constexpr int kSlideBackTag = 2201;

// How far apart two boxes are: 0 when they touch or overlap, else the longer of the gaps along x and y.
float gapBetween(const ke::Rect& a, const ke::Rect& b) {
    const float dx = std::max({0.0f, a.getMinX() - b.getMaxX(), b.getMinX() - a.getMaxX()});
    const float dy = std::max({0.0f, a.getMinY() - b.getMaxY(), b.getMinY() - a.getMaxY()});
    return std::max(dx, dy);
}

}  // namespace

AssembleLayer* AssembleLayer::create(const char* file, AssembleDelegator* delegator) {
    AssembleLayer* layer = ke::makeAutoreleased<AssembleLayer>();
    if (!layer) {
        return nullptr;
    }
    layer->loadLayer(file);
    layer->setDelegator(delegator);
    return layer;
}

bool AssembleLayer::init() {
    if (!ke::Layer::init()) {
        return false;
    }
    const ke::Director& director = ke::Director::get();
    visibleSize = director.getVisibleSize();
    visibleOrigin = director.getVisibleOrigin();
    setTouchEnabled(true, true);
    return true;
}

void AssembleLayer::loadLayer(const char* file) {
    if (!file) {
        ke::log("assembly step: no scene file named; the step stays empty");
        return;
    }
    const ke::SceneFile::Loaded loaded = ke::SceneFile::load(file);
    sceneRoot = loaded.root;
    if (!sceneRoot) {
        return;  // the loader has said why; the back button still leaves
    }
    ke::centreOnVisibleArea(sceneRoot);
    addChild(sceneRoot);

    timeline = loaded.timeline;
    if (timeline) {
        sceneRoot->runAction(timeline.get());
    } else {
        ke::log("%s: no timeline, so the step cannot end once its parts are in", file);
    }

    const std::string pattern = std::string("//") + kPartPrefix + "[[:alnum:]]+";
    sceneRoot->findDescendants(pattern, [this, file](ke::Node* found) {
        auto* part = dynamic_cast<ke::Sprite*>(found);
        if (!part) {
            ke::log("%s: \"%s\" is named like a part but is no sprite; it cannot be moved", file,
                    found->getName().c_str());
            return false;
        }
        ke::Node* outline = getTargetPart(part->getName());
        if (!part->getSpriteFrame()) {
            // Without its picture the part could be neither seen nor taken, and the step would
            // wait for it forever: it is left out, and its place shows as done.
            ke::log("%s: \"%s\" has no picture; it is left out of the step", file, part->getName().c_str());
            part->setVisible(false);
            if (outline) {
                outline->setOpacity(kLitOutlineOpacity);
            }
            return false;
        }
        parts.emplace_back(part);
        trayPlaces.emplace(part, part->getPosition());
        if (outline) {
            outline->setOpacity(kLooseOutlineOpacity);
        }
        return false;
    });
}

void AssembleLayer::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    if (!timeline) {
        return;
    }
    // A step whose parts were all left out ends by itself once it has come in.
    if (timeline->hasAnimation(kAnimationEntering)) {
        timeline->play(kAnimationEntering, false);
        timeline->setLastFrameCallback([this] { checkMovableParts(); });
    } else {
        checkMovableParts();
    }
}

ke::Node* AssembleLayer::getTargetPart(const std::string& partName) const {
    ke::Node* outlines = sceneRoot ? sceneRoot->getChildByName(kChildOutlines) : nullptr;
    return outlines ? outlines->getChildByName(partName + kOutlineSuffix) : nullptr;
}

ke::Rect AssembleLayer::getExpandBoundingBox(const ke::Node* part) const {
    const ke::Node* parent = part->getParent();
    const float k = parent ? parent->getScaleX() : 1.0f;
    const ke::Vec2 corner = part->convertToWorldSpace(ke::Vec2(0, 0));
    const ke::Size size = part->getBoundingBox().size;
    return ke::Rect(corner.x - kDropMargin, corner.y - kDropMargin, size.width * k + 2 * kDropMargin,
                    size.height * k + 2 * kDropMargin);
}

ke::Sprite* AssembleLayer::getSelectedPart(const ke::Touch* touch) const {
    for (const ke::RefPtr<ke::Sprite>& part : parts) {
        if (getExpandBoundingBox(part.get()).containsPoint(touch->getLocation())) {
            return part.get();
        }
    }
    return nullptr;
}

bool AssembleLayer::onTouchBegan(ke::Touch* touch) {
    ke::Sprite* part = getSelectedPart(touch);
    if (!part) {
        return false;  // not a part: the back button may want it
    }
    TovikManager::getInstance()->playEffect(kSoundPickUp);
    selectedPart = part;
    // From now on the finger decides where the part is: "entering" moves only the parts not taken.
    if (timeline) {
        timeline->leaveAlone(part);
    }
    part->stopActionByTag(kSlideBackTag);
    // Held where the finger took it, so the part does not jump to the finger.
    const ke::Vec2 held = part->convertToNodeSpaceAR(touch->getLocation());
    grabOffset = ke::Vec2(held.x * part->getScaleX(), held.y * part->getScaleY());
    if (ke::Node* outline = getTargetPart(part->getName())) {
        outline->setOpacity(kLitOutlineOpacity);
    }
    return true;
}

void AssembleLayer::onTouchMoved(ke::Touch* touch) {
    if (!selectedPart || !selectedPart->getParent()) {
        return;
    }
    selectedPart->setPosition(selectedPart->getParent()->convertToNodeSpace(touch->getLocation()) -
                              grabOffset);
}

void AssembleLayer::onTouchEnded(ke::Touch*) {
    ke::Sprite* part = std::exchange(selectedPart, nullptr);
    if (!part) {
        return;
    }
    ke::Node* outline = getTargetPart(part->getName());
    if (!outline) {
        return;  // a part without an outline stays where it fell
    }
    const ke::Rect partBox = getExpandBoundingBox(part);
    const ke::Rect outlineBox = getExpandBoundingBox(outline);
    if (!partBox.intersectsRect(outlineBox)) {
        outline->setOpacity(kLooseOutlineOpacity);
        if (gapBetween(partBox, outlineBox) <= kNearMissReach) {
            ke::Action* slide =
                ke::act::ease(ke::Ease::kCubicOut, ke::act::moveTo(kSlideBackSeconds, trayPlaces.at(part)));
            slide->setTag(kSlideBackTag);
            part->runAction(slide);
        }
        return;
    }
    outline->setOpacity(kLitOutlineOpacity);
    accept(part, partBox, outlineBox);
}

void AssembleLayer::onTouchCancelled(ke::Touch*) {
    ke::Sprite* part = std::exchange(selectedPart, nullptr);
    if (!part) {
        return;
    }
    if (ke::Node* outline = getTargetPart(part->getName())) {
        outline->setOpacity(kLooseOutlineOpacity);
    }
}

void AssembleLayer::accept(ke::Sprite* part, const ke::Rect& partBox, const ke::Rect& outlineBox) {
    const float scale = part->getScaleX();
    const ke::Vec2 slide(outlineBox.getMidX() - partBox.getMidX(), outlineBox.getMidY() - partBox.getMidY());
    ++partsVanishing;
    part->runAction(ke::act::sequence(
        {ke::act::scaleTo(kPopSeconds, kPopScale * scale),
         ke::act::spawn({ke::act::scaleTo(kShrinkSeconds, 0), ke::act::moveBy(kSlideSeconds, slide)}),
         ke::act::callWithNode([this](ke::Node* vanished) {
             vanished->removeFromParent();
             --partsVanishing;
             checkMovableParts();
         })}));
    // From the drop on, the part can no longer be picked up.
    parts.erase(std::find(parts.begin(), parts.end(), part));
    TovikManager::getInstance()->playEffect(kSoundFitted);
}

void AssembleLayer::checkMovableParts() {
    // A part dropped while an earlier one still vanishes: the step ends after the last one, once.
    if (!parts.empty() || partsVanishing > 0 || leaving || !timeline) {
        return;
    }
    leaving = true;
    timeline->play(kAnimationLeaving, false);
    timeline->setLastFrameCallback([this] { assembleCompleted(); });
}

void AssembleLayer::assembleCompleted() {
    if (!delegator) {
        return;
    }
    // The owner takes this step off the screen from inside its answer.
    const ke::RefPtr<AssembleLayer> keep(this);
    delegator->nextStep();
}
