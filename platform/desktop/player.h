#pragma once
// Plays a script against a launched game on the virtual clock, through the same harness the tests
// use, so a script and a test step the game the same way.
#include <string>
#include <vector>

#include "engine/testing/harness.h"
#include "platform/desktop/camera.h"
#include "platform/desktop/script.h"
#include "platform/desktop/transcript.h"

namespace desktop {

struct PlayOutcome {
    int status = 0;       // 0 every expectation held; 1 one failed (message says where and why)
    std::string message;  // "tour.ks:12: ..." when status is not 0
    int shots = 0;        // screenshots written
    std::vector<std::string> shotFiles;  // their paths, in the order they were taken
};

class ScriptPlayer {
  public:
    // camera may be null: shot lines are then passed over (a run timed without drawing).
    ScriptPlayer(ke::testing::Harness& harness, Transcript& transcript, Camera* camera, std::string shotsDir);

    PlayOutcome play(const Script& script);
    // One command: an empty string when it did what it says, else why not.
    std::string runOne(const Command& command) { return run(command); }
    // With a finger down (touch 0) on target: who covers it ("'layer_setting'", "a node tagged
    // 5"), or empty when the press reached the node meant.
    static std::string coverOf(const ke::Node* target);

  private:
    // An empty string when the command did what it says, else why not.
    std::string run(const Command& command);
    std::string tapNode(const std::string& selector);
    std::string touchNode(const Command& command);
    std::string tapItem(const std::string& listName, long long index);
    std::string shoot(const std::string& name);
    void drag(const ke::Vec2& from, const ke::Vec2& to, double seconds);

    ke::testing::Harness& harness_;
    Transcript& transcript_;
    Camera* camera_;
    std::string shotsDir_;
    bool shotsDirReady_ = false;
    std::vector<std::string> shotFiles_;
};

}  // namespace desktop
