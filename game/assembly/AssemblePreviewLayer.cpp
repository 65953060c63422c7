#include "game/assembly/AssemblePreviewLayer.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"
#include "engine/core/actions.h"
#include "engine/core/director.h"
#include "engine/ui/scene_file.h"
#include "game/services/TovikManager.h"
#include "game/widgets/AssembleDelegator.h"

namespace {

// --- what the preview takes from the resources (its scene file comes from the assemble file)
constexpr const char* kSoundBang = "sound/sound90.mp3";
constexpr const char* kSoundWhoosh = "sound/sound91.mp3";
constexpr const char* kPiecePrefix = "part_";
constexpr const char* kPieceSuffix = "_dest";

// Every fifth of the pieces whooshes as it flies (and the first piece after its own flight).
constexpr int kWhooshEvery = 5;
constexpr int kShakes = 3;
constexpr float kShakeStepSeconds = 0.05f;
constexpr int kJitterPoints = 5;
constexpr int kJitterDegrees = 5;
constexpr int kLeastThrow = 200;
constexpr int kMostThrow = 400;
constexpr float kJumpSeconds = 0.05f;
constexpr float kWaitAfterJump = 1.0f;
constexpr float kFlightSeconds = 0.2f;
constexpr float kFirstPieceGrowth = 3;
constexpr float kPieceGrowth = 4;

// A whole number from low to high, both included.
int getRandom(int low, int high) {
    return low + std::rand() % (high - low + 1);
}

ke::Action* shake(float jitter, float degrees) {
    return ke::act::repeat(ke::act::sequence({ke::act::moveBy(kShakeStepSeconds, {0, jitter}),
                                              ke::act::rotateBy(kShakeStepSeconds, degrees),
                                              ke::act::moveBy(kShakeStepSeconds, {0, -jitter}),
                                              ke::act::rotateBy(kShakeStepSeconds, -degrees)}),
                           kShakes);
}

ke::Action* fly(const ke::Vec2& by, float growth) {
    return ke::act::spawn({ke::act::ease(ke::Ease::kSineIn, ke::act::moveBy(kFlightSeconds, by)),
                           ke::act::ease(ke::Ease::kSineIn, ke::act::scaleTo(kFlightSeconds, growth))});
}

// Whether piece index (not the first) whooshes as it flies. With fewer than five pieces there is
// no "every fifth", and only the first piece whooshes.
bool whooshes(int index, int count) {
    const int every = count / kWhooshEvery;
    return every > 0 && index % every == 0;
}

}  // namespace

AssemblePreviewLayer* AssemblePreviewLayer::create(const char* file, AssembleDelegator* delegator) {
    AssemblePreviewLayer* layer = ke::makeAutoreleased<AssemblePreviewLayer>();
    if (!layer) {
        return nullptr;
    }
    layer->loadLayer(file);
    layer->setDelegator(delegator);
    return layer;
}

bool AssemblePreviewLayer::init() {
    return ke::Layer::init();
}

void AssemblePreviewLayer::loadLayer(const char* file) {
    if (!file) {
        ke::log("assembly preview: no scene file named; the preview stays empty");
        return;
    }
    sceneRoot = ke::SceneFile::createNode(file);
    if (!sceneRoot) {
        return;  // the loader has said why; the back button still leaves
    }
    ke::centreOnVisibleArea(sceneRoot);
    addChild(sceneRoot);

    pieces.clear();
    const std::string pattern = std::string("//") + kPiecePrefix + "[[:alnum:]]+" + kPieceSuffix;
    sceneRoot->findDescendants(pattern, [this](ke::Node* piece) { return onChildrenEnumarate(piece); });
    if (pieces.empty()) {
        ke::log("%s: no piece of the gun in it; the preview cannot end", file);
    }
}

bool AssemblePreviewLayer::onChildrenEnumarate(ke::Node* piece) {
    pieces.emplace_back(piece);
    return false;
}

void AssemblePreviewLayer::onEntranceFinished() {
    ke::Layer::onEntranceFinished();
    // Seeded from the clock in whole seconds, so each visit bursts a little differently.
    const double seconds = std::floor(ke::Director::get().getTime());
    std::srand(seconds >= 0 && seconds < 4294967296.0 ? static_cast<unsigned>(seconds) : 0u);
    for (int i = static_cast<int>(pieces.size()) - 1; i >= 0; --i) {
        explode(pieces[i].get(), i);
    }
}

void AssemblePreviewLayer::explode(ke::Node* piece, int index) {
    const int count = static_cast<int>(pieces.size());
    const float jitter = static_cast<float>(getRandom(-kJitterPoints, kJitterPoints));
    const float degrees = static_cast<float>(getRandom(-kJitterDegrees, kJitterDegrees));
    ke::Vec2 thrown(static_cast<float>(getRandom(kLeastThrow, kMostThrow)),
                    static_cast<float>(getRandom(kLeastThrow, kMostThrow)));
    // Pieces left of the middle fly left, pieces below it fly down.
    const ke::Size visible = ke::Director::get().getVisibleSize();
    const ke::Node* parent = piece->getParent();
    const ke::Vec2 world = parent ? parent->convertToWorldSpace(piece->getPosition()) : piece->getPosition();
    if (world.x < visible.width / 2) {
        thrown.x = -thrown.x;
    }
    if (world.y < visible.height / 2) {
        thrown.y = -thrown.y;
    }

    std::vector<ke::Action*> steps = {ke::act::delay(kShakeStart), shake(jitter, degrees)};
    if (index == 0) {
        // The first piece bangs for all of them and flies last; its end starts the slide-off.
        steps.push_back(ke::act::call([this] { play(kSoundBang); }));
        steps.push_back(ke::act::moveBy(kJumpSeconds, thrown));
        steps.push_back(ke::act::delay(kWaitAfterJump + kStagger * static_cast<float>(count)));
        steps.push_back(fly(thrown, kFirstPieceGrowth));
        steps.push_back(ke::act::call([this] { play(kSoundWhoosh); }));
        steps.push_back(ke::act::fadeOut(0));
        steps.push_back(ke::act::delay(kSlideDelay));
        steps.push_back(ke::act::call([this] { leavingStart(); }));
    } else {
        steps.push_back(ke::act::moveBy(kJumpSeconds, thrown));
        steps.push_back(ke::act::delay(kWaitAfterJump + kStagger * static_cast<float>(index)));
        if (whooshes(index, count)) {
            steps.push_back(ke::act::call([this] { play(kSoundWhoosh); }));
        }
        steps.push_back(fly(thrown * 2, kPieceGrowth));
        steps.push_back(ke::act::removeSelf());
    }
    piece->runAction(ke::act::sequence(steps));
}

void AssemblePreviewLayer::play(const char* sound) {
    TovikManager::getInstance()->playEffect(sound);
}

void AssemblePreviewLayer::leavingStart() {
    if (!sceneRoot) {
        return;
    }
    const float width = ke::Director::get().getVisibleSize().width;
    sceneRoot->runAction(
        ke::act::sequence({ke::act::ease(ke::Ease::kSineIn, ke::act::moveBy(kSlideSeconds, {-width, 0})),
                           ke::act::call([this] { leave(); })}));
}

void AssemblePreviewLayer::leave() {
    TovikManager::getInstance()->showInsertAd();
    if (!delegator) {
        return;
    }
    // The owner takes the preview off the screen from inside its answer.
    const ke::RefPtr<AssemblePreviewLayer> keep(this);
    delegator->nextStep();
}
