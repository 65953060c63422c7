/*
 * Plays named frame ranges over keyed tracks, each of which drives one property of one named node.
 * Building calls fill animations_ and tracks_, startWithTarget() looks up the track nodes by name
 * under the target, and play() copies a clip and rewinds the clock. After that step() advances the
 * clock in frames, applies the tracks at the new frame and runs the last-frame callback at the end
 * of a pass. Nothing moves until there is both a target and a playing clip. The callback may call
 * back into the timeline, which step() notices through generation_.
 */
#include "engine/ui/timeline.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/base/log.h"
#include "engine/core/node.h"
#include "engine/core/sprite.h"

namespace ke {
namespace {

// A step of 1/60 s is 1.0000001 frames in float arithmetic, or a hair under one when the front end
// runs a slightly different interval; without this slack a 60-frame animation could end a whole
// frame late.
constexpr double kFrameSlack = 1e-4;

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// The nodes of the subtree under root, named in wanted, depth-first in drawing order; the first
// of a name wins. Iterative so that a deep tree cannot exhaust the stack.
std::unordered_map<std::string, Node*> findNamed(Node* root,
                                                 const std::unordered_map<std::string, Node*>& wanted) {
    // The values in wanted start as null, meaning not found yet; missing counts them so that the
    // walk can end as soon as every name has a node.
    std::unordered_map<std::string, Node*> found = wanted;
    size_t missing = found.size();
    std::vector<Node*> pending{root};
    while (!pending.empty() && missing > 0) {
        Node* node = pending.back();
        pending.pop_back();
        auto it = found.find(node->getName());
        // A node that already has the name's slot is kept, which is how the first match wins.
        if (it != found.end() && it->second == nullptr) {
            it->second = node;
            --missing;
        }
        const std::vector<Node*>& children = node->getChildren();
        // Children are pushed in reverse because the stack pops the last one first; this keeps the
        // visit in child order.
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            pending.push_back(*child);
        }
    }
    return found;
}

}  // namespace

Timeline* Timeline::create() {
    return makeAutoreleased<Timeline>();
}

// --- building

void Timeline::addAnimation(const std::string& name, int startFrame, int endFrame) {
    if (startFrame < 0 || endFrame < startFrame) {
        log("timeline: animation '%s' has frames %d to %d (ignored)", name.c_str(), startFrame, endFrame);
        return;
    }
    // Adding a name again replaces its frame range. A clip already playing is not affected, since
    // play() took a copy.
    for (Clip& clip : animations_) {
        if (clip.name == name) {
            clip.start = startFrame;
            clip.end = endFrame;
            return;
        }
    }
    animations_.push_back({name, startFrame, endFrame});
}

// Linear search by node name and property, so there is one track for each such pair. A new track
// gets its node in bindTracks(), not here.
Timeline::Track& Timeline::trackFor(const std::string& nodeName, Property property) {
    for (Track& track : tracks_) {
        if (track.nodeName == nodeName && track.property == property) {
            return track;
        }
    }
    Track& track = tracks_.emplace_back();
    track.nodeName = nodeName;
    track.property = property;
    return track;
}

void Timeline::addKey(const std::string& nodeName, Property property, Key key) {
    if (key.frame < 0) {
        log("timeline: key at frame %d for '%s' (ignored)", key.frame, nodeName.c_str());
        return;
    }
    std::vector<Key>& keys = trackFor(nodeName, property).keys;
    // After every key of the same frame, so that the later of two equal frames counts.
    auto at = std::upper_bound(keys.begin(), keys.end(), key.frame,
                               [](int frame, const Key& k) { return frame < k.frame; });
    // Keys stay sorted by frame whatever order they are added in; applyTrack() relies on this for
    // its binary search.
    keys.insert(at, std::move(key));
}

void Timeline::addPositionKey(const std::string& nodeName, int frame, const Vec2& position) {
    addKey(nodeName, Property::kPosition, {frame, position, {}});
}

void Timeline::addScaleKey(const std::string& nodeName, int frame, float scaleX, float scaleY) {
    addKey(nodeName, Property::kScale, {frame, {scaleX, scaleY}, {}});
}

void Timeline::addRotationKey(const std::string& nodeName, int frame, float degrees) {
    addKey(nodeName, Property::kRotation, {frame, {degrees, 0}, {}});
}

void Timeline::addOpacityKey(const std::string& nodeName, int frame, uint8_t opacity) {
    addKey(nodeName, Property::kOpacity, {frame, {static_cast<float>(opacity), 0}, {}});
}

void Timeline::addVisibleKey(const std::string& nodeName, int frame, bool visible) {
    addKey(nodeName, Property::kVisible, {frame, {visible ? 1.0f : 0.0f, 0}, {}});
}

void Timeline::addFrameKey(const std::string& nodeName, int frame, const std::string& frameName) {
    addKey(nodeName, Property::kFrame, {frame, {}, frameName});
}

const Timeline::Clip* Timeline::findAnimation(const std::string& name) const {
    for (const Clip& clip : animations_) {
        if (clip.name == name) {
            return &clip;
        }
    }
    return nullptr;
}

float Timeline::getAnimationDuration(const std::string& name) const {
    const Clip* clip = findAnimation(name);
    // The length is the difference of the frames: 10 to 40 lasts 30 frames. An unknown name gives
    // 0.
    return clip ? static_cast<float>(clip->end - clip->start) / kFramesPerSecond : 0.0f;
}

// --- playing

void Timeline::play(const std::string& name, bool loop) {
    const Clip* clip = findAnimation(name);
    // An unknown name leaves whatever is playing now untouched.
    if (!clip) {
        log("timeline: no animation named '%s' (nothing played)", name.c_str());
        return;
    }
    current_ = *clip;
    looping_ = loop;
    playing_ = true;
    // The clock is only rewound here; the nodes first change at the next step().
    elapsedFrames_ = 0;
    ++generation_;
    // The screen may have changed a node since the last play: show every step key afresh.
    for (Track& track : tracks_) {
        track.shownStep = -1;
    }
}

void Timeline::stop() {
    playing_ = false;
    // The new generation tells a step() that is in the middle of its callback to give up the rest
    // of its passes. Nodes keep the values they had.
    ++generation_;
}

float Timeline::getCurrentFrame() const {
    const double length = current_.end - current_.start;
    // Capped at the clip's length, so the result does not go beyond the end frame.
    return static_cast<float>(current_.start + std::min(elapsedFrames_, length));
}

void Timeline::setLastFrameCallback(std::function<void()> callback) {
    lastFrameCallback_ = std::move(callback);
}

// --- action

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Comes after the base call because the search starts from target_.
    bindTracks();
}

void Timeline::unbind(Track& track) {
    track.node = nullptr;
    track.holder.reset();
    track.sprite = nullptr;
    track.shownStep = -1;
}

void Timeline::bindTracks() {
    // Old bindings are cleared first, so that a track whose name is not found now does not keep
    // driving a node of the former target.
    for (Track& track : tracks_) {
        unbind(track);
    }
    if (!target_ || tracks_.empty()) {
        return;
    }
    std::unordered_map<std::string, Node*> wanted;
    for (const Track& track : tracks_) {
        wanted.emplace(track.nodeName, nullptr);
    }
    const std::unordered_map<std::string, Node*> found = findNamed(target_, wanted);
    for (Track& track : tracks_) {
        // at() cannot fail here: every track's name was put into wanted, and a name without a node
        // is present with null.
        Node* node = found.at(track.nodeName);
        if (!node) {
            log("timeline: no node named '%s' under '%s' (its track does nothing)", track.nodeName.c_str(),
                target_->getName().c_str());
            continue;
        }
        if (track.property == Property::kFrame) {
            track.sprite = dynamic_cast<Sprite*>(node);
            // Leaving before track.node is set makes applyFrame() skip the track, so applyTrack()
            // can use track.sprite without a test.
            if (!track.sprite) {
                log("timeline: '%s' is not a sprite; its frame track does nothing", track.nodeName.c_str());
                continue;
            }
        }
        track.node = node;
        // The target itself gets no holder; step() takes its own reference to it while it runs.
        if (node != target_) {
            track.holder = node;
        }
    }
}

void Timeline::leaveAlone(const Node* node) {
    // Unbound tracks have a null node, so a null argument would otherwise match them.
    if (!node) {
        return;
    }
    for (Track& track : tracks_) {
        // A node can have several tracks, one per property, and all of them are let go; they stay
        // idle until bindTracks() runs again.
        if (track.node == node) {
            unbind(track);
        }
    }
}

void Timeline::step(float dt) {
    // !(dt > 0) also catches NaN. An infinite dt would keep the looping branch from ever getting
    // below the clip's length.
    if (!playing_ || !target_ || !(dt > 0) || !std::isfinite(dt)) {
        return;
    }
    // The callback may remove the node or replace the scene, dropping the last references to this
    // timeline and its node: both stay alive until the step is over.
    RefPtr<Timeline> keep(this);
    RefPtr<Node> keepTarget(target_);
    const double length = current_.end - current_.start;
    elapsedFrames_ += static_cast<double>(dt) * kFramesPerSecond;

    if (!looping_) {
        // With a length of 60, an elapsed time of 59.99995 plus the slack reaches 60 and ends the
        // clip in this step.
        if (elapsedFrames_ + kFrameSlack < length) {
            applyFrame(static_cast<float>(current_.start + elapsedFrames_));
            return;
        }
        elapsedFrames_ = length;
        applyFrame(static_cast<float>(current_.end));
        // Cleared before the callback runs, so that a play() made inside it stays in force.
        playing_ = false;
        runLastFrameCallback();
        return;
    }

    if (length <= 0) {
        // A looped animation of one frame: a pass per step.
        applyFrame(static_cast<float>(current_.end));
        elapsedFrames_ = 0;
        runLastFrameCallback();
        return;
    }
    // One round per finished pass: with length 10 and 25 frames elapsed, the end frame and the
    // callback come twice and 5 frames remain. Each round applies the end frame first, so keys
    // there take effect even when a long step jumps over them.
    while (elapsedFrames_ + kFrameSlack >= length) {
        // The slack can end a pass slightly early, which would leave a small negative remainder;
        // it is raised to 0.
        elapsedFrames_ = std::max(0.0, elapsedFrames_ - length);
        applyFrame(static_cast<float>(current_.end));
        const uint64_t generation = generation_;
        runLastFrameCallback();
        // playing_ alone would not reveal a callback that called play(), since it is true again by
        // then; the changed generation does.
        if (generation != generation_ || !playing_) {
            return;  // the callback played, stopped, or took the node away (which stops us)
        }
    }
    applyFrame(static_cast<float>(current_.start + elapsedFrames_));
}

void Timeline::runLastFrameCallback() {
    if (!lastFrameCallback_) {
        return;
    }
    // A copy: the callback may replace or clear itself while it runs.
    std::function<void()> callback = lastFrameCallback_;
    callback();
}

void Timeline::update(float /*t*/) {
    // Timelines keep their own clock in frames; a normalised time means nothing to them.
}

void Timeline::applyFrame(float frame) {
    for (Track& track : tracks_) {
        if (track.node && !track.keys.empty()) {
            applyTrack(track, frame);
        }
    }
}

void Timeline::applyTrack(Track& track, float frame) {
    const std::vector<Key>& keys = track.keys;
    // The first key after frame; the one before it is the key that holds.
    auto after = std::upper_bound(keys.begin(), keys.end(), frame,
                                  [](float f, const Key& k) { return f < static_cast<float>(k.frame); });
    const size_t next = static_cast<size_t>(after - keys.begin());
    // With keys at 0, 10 and 20, frame 12 gives next 2 and held 1. Before the first key the first
    // one is held, and past the last key the last one is.
    const size_t held = next == 0 ? 0 : next - 1;
    Vec2 value = keys[held].value;
    if (next > 0 && next < keys.size()) {
        const Key& a = keys[held];
        const Key& b = keys[next];
        // The divisor cannot be zero: a is at or before frame and b is after it. Frame 5 between
        // keys at 0 and 10 gives t = 0.5.
        const float t = (frame - static_cast<float>(a.frame)) / static_cast<float>(b.frame - a.frame);
        value = {lerp(a.value.x, b.value.x, t), lerp(a.value.y, b.value.y, t)};
    }
    Node* node = track.node;
    switch (track.property) {
        case Property::kPosition:
            node->setPosition(value);
            break;
        case Property::kScale:
            node->setScale(value.x, value.y);
            break;
        case Property::kRotation:
            node->setRotation(value.x);
            break;
        case Property::kOpacity:
            // Clamped before rounding so that the cast stays in range; halfway from 0 to 255 is
            // 127.5, which becomes 128.
            node->setOpacity(static_cast<uint8_t>(std::lround(std::clamp(value.x, 0.0f, 255.0f))));
            break;
        case Property::kVisible:
            // Set only when the held key changes, so a visibility set elsewhere lasts until the
            // next key or play(). The key's own value is used, because the blended one would be
            // non-zero between a hidden and a shown key.
            if (track.shownStep != static_cast<int>(held)) {
                track.shownStep = static_cast<int>(held);
                node->setVisible(keys[held].value.x != 0);
            }
            break;
        case Property::kFrame:
            if (track.shownStep != static_cast<int>(held)) {
                track.shownStep = static_cast<int>(held);
                track.sprite->setSpriteFrame(keys[held].frameName);
            }
            break;
    }
}

Timeline* Timeline::clone() const {
    Timeline* copy = Timeline::create();
    copy->animations_ = animations_;
    // Copies what was built, not what is running: nodes, clock, playing state and callback are
    // left out, and the copy finds its own nodes when it is started on a target.
    for (const Track& track : tracks_) {
        Track& t = copy->tracks_.emplace_back();
        t.nodeName = track.nodeName;
        t.property = track.property;
        t.keys = track.keys;
    }
    return copy;
}

}  // namespace ke
