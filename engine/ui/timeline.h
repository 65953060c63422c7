#pragma once
// A scene file's animation timeline: keyframe tracks over a frame axis at 60 frames per second,
// cut into named animations (a start and an end frame).
//
// The timeline is an action that never ends: run it on a node (usually the scene file's root) and
// it stays there, idle, until play() starts an animation. Tracks find their nodes by name when the
// timeline starts on its node: the node itself, else the first descendant of that name
// (depth-first, drawing order). Values between keys are linear; visibility and sprite frames
// step (a key holds until the next one). Before a track's first key the first key holds, after
// its last the last one does.
//
// An animation of start s and end e takes (e - s) / 60 seconds: each frame step moves it on by
// the frame's time, so the first step after play() shows frame s + 1 at 60 frames per second and
// the last frame callback comes on the step that reaches e.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/core/action.h"

namespace ke {

class Node;
class Sprite;

class Timeline : public Action {
  public:
    static constexpr int kFramesPerSecond = 60;

    enum class Property { kPosition, kScale, kRotation, kOpacity, kVisible, kFrame };

    static Timeline* create();  // autoreleased, empty
    bool init() { return true; }

    // --- building (the scene-file loader does this; keys may come in any order)
    // endFrame < startFrame or a negative frame logs and adds nothing; a namesake is replaced.
    void addAnimation(const std::string& name, int startFrame, int endFrame);
    void addPositionKey(const std::string& nodeName, int frame, const Vec2& position);
    void addScaleKey(const std::string& nodeName, int frame, float scaleX, float scaleY);
    void addRotationKey(const std::string& nodeName, int frame, float degrees);
    void addOpacityKey(const std::string& nodeName, int frame, uint8_t opacity);
    void addVisibleKey(const std::string& nodeName, int frame, bool visible);
    // The node must be a sprite; the frame is looked up in the sprite-frame cache when shown.
    void addFrameKey(const std::string& nodeName, int frame, const std::string& frameName);

    bool hasAnimation(const std::string& name) const { return findAnimation(name) != nullptr; }
    // Seconds from the animation's start frame to its end frame; 0 for an unknown name.
    float getAnimationDuration(const std::string& name) const;
    size_t getTrackCount() const { return tracks_.size(); }

    // --- playing
    // Starts the named animation from its start frame (also when it or another one is playing).
    // A name the timeline does not have logs and changes nothing.
    void play(const std::string& name, bool loop);
    // Stops where it is: the nodes keep their current values; the timeline stays on its node.
    void stop() override;
    bool isPlaying() const { return playing_; }
    // The animation last played ("" before the first play).
    const std::string& getCurrentAnimation() const { return current_.name; }
    // The frame shown last, fractional between whole frames.
    float getCurrentFrame() const;
    // Called each time the playing animation reaches its end frame: once for a single play, once
    // per pass when looped. Setting replaces the earlier callback; an empty function clears it.
    // The callback may play, stop, replace the callback, remove the node or replace the scene.
    void setLastFrameCallback(std::function<void()> callback);
    void clearLastFrameCallback() { setLastFrameCallback(nullptr); }
    // From now on the timeline leaves every property of node alone, in every animation, while the
    // others still play: something else (a finger holding it, say) decides where it is. Starting
    // the timeline on a node again binds its tracks afresh.
    void leaveAlone(const Node* node);

    // --- action
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float t) override;
    bool isDone() const override { return false; }
    float getDuration() const override { return -1; }
    Timeline* clone() const override;

  private:
    struct Clip {
        std::string name;
        int start = 0;
        int end = 0;
    };
    struct Key {
        int frame = 0;
        Vec2 value;             // x, y for position and scale; x alone for the others
        std::string frameName;  // frame keys only
    };
    struct Track {
        std::string nodeName;
        Property property = Property::kPosition;
        std::vector<Key> keys;  // sorted by frame; at equal frames the later one counts
        Node* node = nullptr;   // bound at start
        RefPtr<Node> holder;    // keeps a descendant alive while the timeline may touch it
        Sprite* sprite = nullptr;
        int shownStep = -1;  // index of the step key shown last (visible, frame)
    };

    const Clip* findAnimation(const std::string& name) const;
    Track& trackFor(const std::string& nodeName, Property property);
    void addKey(const std::string& nodeName, Property property, Key key);
    static void unbind(Track& track);
    void bindTracks();
    void applyFrame(float frame);
    void applyTrack(Track& track, float frame);
    void runLastFrameCallback();

    std::vector<Clip> animations_;
    std::vector<Track> tracks_;
    std::function<void()> lastFrameCallback_;
    Clip current_;
    bool playing_ = false;
    bool looping_ = false;
    double elapsedFrames_ = 0;  // since the start frame
    // Moves on with every play() and stop() so a step can tell that a callback changed course.
    uint64_t generation_ = 0;
};

}  // namespace ke
