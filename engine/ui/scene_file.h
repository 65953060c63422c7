#pragma once
// Scene files: a screen's node tree and its animation timeline, written in our XML scene format
// (docs/scene-files.md) under the names the game loads ("scene_main.csb", "minigames/minigame4.csb").
//
// A missing file gives null and one log line; a malformed one gives null and one log line naming
// the file, the line and the fault. Unknown node kinds become plain nodes and unknown attributes
// are ignored, each with one log line, so that a screen still finds the children it knows.
#include <string>
#include <string_view>

namespace ke {

class Node;
class Timeline;

class SceneFile {
  public:
    // Nodes nested deeper than this are left out (with one log line): the scene graph walks its
    // trees recursively and a runaway file must not exhaust the stack.
    static constexpr int kMaxDepth = 64;

    // A screen's file read once: its node tree (root autoreleased) and its timeline (autoreleased,
    // not yet running; null when the file has none). Both null when the file is missing or
    // malformed, with one log line.
    struct Loaded {
        Node* root = nullptr;
        Timeline* timeline = nullptr;
    };
    static Loaded load(const std::string& path);
    static Loaded loadFromText(std::string_view text, const std::string& source);

    // The file's node tree; its root is autoreleased. Null when the file is missing or malformed.
    static Node* createNode(const std::string& path);
    // The file's timeline, autoreleased and not yet running: run it on the node it animates
    // (usually the root). Null when the file is missing or malformed, or has no timeline.
    static Timeline* createTimeline(const std::string& path);

    // As above from the text of a scene file; source names it in log lines.
    static Node* createNodeFromText(std::string_view text, const std::string& source);
    static Timeline* createTimelineFromText(std::string_view text, const std::string& source);
};

}  // namespace ke
