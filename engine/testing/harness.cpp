#include "engine/testing/harness.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/base/ref.h"
#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"

namespace ke::testing {
namespace {

// A frame that is short of the asked time by less than this (float frame lengths) still counts.
constexpr double kTimeTolerance = 1e-6;

struct Step {
    bool byTag = false;
    int tag = Node::kInvalidTag;
    std::string name;

    bool matches(const Node* node) const { return byTag ? node->getTag() == tag : node->getName() == name; }
};

bool parseSelector(const std::string& selector, std::vector<Step>* steps) {
    size_t start = 0;
    while (start <= selector.size()) {
        const size_t end = std::min(selector.find('/', start), selector.size());
        const std::string text = selector.substr(start, end - start);
        if (text.empty()) {
            return false;
        }
        Step step;
        if (text[0] == '#') {
            char* rest = nullptr;
            const long tag = std::strtol(text.c_str() + 1, &rest, 10);
            // "#-1" would name every untagged node.
            if (text.size() == 1 || *rest != '\0' || tag == Node::kInvalidTag) {
                return false;
            }
            step.byTag = true;
            step.tag = static_cast<int>(tag);
        } else {
            step.name = text;
        }
        steps->push_back(std::move(step));
        start = end + 1;
    }
    return !steps->empty();
}

// Depth-first in drawing order over visible, on-stage nodes only: what is hidden cannot be
// pointed at, and neither can anything under it. When a match has no match for the next step
// below it the search goes on with the next candidate.
Node* findFrom(const Node* root, const std::vector<Step>& steps, size_t index) {
    for (Node* child : root->getChildren()) {
        if (!child->isVisible() || !child->isRunning()) {
            continue;
        }
        if (steps[index].matches(child)) {
            if (index + 1 == steps.size()) {
                return child;
            }
            if (Node* found = findFrom(child, steps, index + 1)) {
                return found;
            }
        }
        if (Node* found = findFrom(child, steps, index)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

Harness::Harness() {
    Director::get().reset();
    // A test repeats exactly: the clock starts from 0, not from the wall clock.
    Director::get().setStartTime(0);
}

Harness::~Harness() {
    Director::get().reset();
    AutoreleasePool::get().drain();
}

void Harness::run(Scene* scene) {
    Director::get().runWithScene(scene);
}

void Harness::frames(long long count) {
    for (long long i = 0; i < count; ++i) {
        driver_.stepFrame();
    }
}

void Harness::seconds(double seconds) {
    // Counted up front: a stopped clock must not keep the loop going for ever.
    frames(framesFor(seconds, Director::get().getAnimationInterval()));
}

long long Harness::framesFor(double seconds, double interval) {
    if (!(interval > 0)) {
        return 0;
    }
    const double needed = std::ceil((seconds - kTimeTolerance) / interval);
    // Beyond 2^62 frames no run ends anyway; the cap keeps the conversion defined.
    constexpr double kMostFrames = 4611686018427387904.0;
    if (!(needed > 0)) {
        return 0;
    }
    return needed >= kMostFrames ? static_cast<long long>(kMostFrames) : static_cast<long long>(needed);
}

double Harness::time() const {
    return Director::get().getTime();
}

void Harness::press(const Vec2& at) {
    driver_.touchBegan(at);
}

void Harness::move(const Vec2& to) {
    driver_.touchMoved(to);
}

void Harness::release(const Vec2& at) {
    driver_.touchEnded(at);
}

void Harness::cancel(const Vec2& at) {
    driver_.touchCancelled(at);
}

void Harness::tap(const Vec2& at) {
    press(at);
    frames(1);
    release(at);
}

Node* Harness::find(const std::string& selector) {
    std::vector<Step> steps;
    if (!parseSelector(selector, &steps)) {
        ke::log("harness: bad selector '%s'", selector.c_str());
        return nullptr;
    }
    const Scene* scene = Director::get().getRunningScene();
    if (!scene || !scene->isVisible() || !scene->isRunning()) {
        return nullptr;
    }
    return findFrom(scene, steps, 0);
}

Vec2 Harness::centreOf(const Node* node) {
    if (!node) {
        return {};
    }
    // An affine map takes the content rectangle's centre to the centre of its world box.
    const Size& size = node->getContentSize();
    return node->convertToWorldSpace({size.width / 2, size.height / 2});
}

bool Harness::atNode(const std::string& selector, const char* what, void (Harness::*touch)(const Vec2&)) {
    Node* node = find(selector);
    if (!node) {
        ke::log("harness: no node '%s' to %s", selector.c_str(), what);
        return false;
    }
    (this->*touch)(centreOf(node));
    return true;
}

bool Harness::tapNode(const std::string& selector) {
    return atNode(selector, "tap", &Harness::tap);
}

bool Harness::pressNode(const std::string& selector) {
    return atNode(selector, "press", &Harness::press);
}

bool Harness::moveToNode(const std::string& selector) {
    return atNode(selector, "move to", &Harness::move);
}

bool Harness::releaseNode(const std::string& selector) {
    return atNode(selector, "release on", &Harness::release);
}

}  // namespace ke::testing
