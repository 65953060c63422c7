#pragma once
// Monkey play: seeded random touches, drags, long presses, waits and trips to the background,
// biased towards what can be pressed on the screen so that it reaches every screen, its buttons
// and its pop-up windows; on the workbench it mostly drags the loose parts onto their outlines
// (and sometimes elsewhere), so that it walks every step to the closing window. Each action is played through
// the script player and written to the recording, so the same recording replays the same game headless. After
// every action it checks what must always hold:
//   - every scene the game presents has an id the router knows;
//   - each kind of advertisement is shown and hidden in pairs (never shown twice in a row);
//   - no score the results board reports is negative.
#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "engine/services/java_bridge.h"
#include "platform/desktop/player.h"
#include "platform/desktop/recorder.h"
#include "platform/desktop/session.h"
#include "platform/desktop/transcript.h"

namespace desktop {

// What must always hold, checked on the transcript's lines and the host calls as they come.
class Invariants {
  public:
    // The scene ids the game's router presents.
    static const std::set<int>& knownScreens();

    void onLine(std::string_view line);
    void onHostCall(std::string_view method, std::span<const ke::JavaArg> args);
    // The first invariant that broke; empty while all hold.
    const std::string& broken() const { return broken_; }
    void breaks(std::string what);

    const std::set<int>& screens() const { return screens_; }
    // The workbench's stages reached: "preview", "step-1", "step-2", ..., "window" (the last
    // step done and its closing window shown).
    const std::set<std::string>& workbench() const { return workbench_; }
    int boards() const { return boards_; }
    // The scene presented last; 0 before the first.
    int current() const { return current_; }

  private:
    std::string broken_;
    std::set<int> screens_;
    std::set<std::string> workbench_;
    int current_ = 0;
    std::set<std::string> adsShown_;
    int boards_ = 0;
};

// Ends the process with exit status 4 (and says so) when progress has not moved for limit real
// seconds: play that stands still has hung.
class Watchdog {
  public:
    Watchdog(const std::atomic<long long>& progress, double limitSeconds, std::string whatHung);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    struct Thread;
    std::unique_ptr<Thread> thread_;
};

struct MonkeyOutcome {
    int status = 0;       // 0 everything held; 1 an invariant broke (message says which, and where)
    std::string message;  // names the action and the recording's line
    long long actions = 0;
    double seconds = 0;  // virtual seconds played
};

class Monkey {
  public:
    // recorder receives every action (and must outlive the monkey); seed drives every choice.
    // harness is the one the session plays on.
    Monkey(Session& session, ke::testing::Harness& harness, Transcript& transcript, Recorder& recorder,
           uint64_t seed);
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // Plays until seconds of virtual time have passed or an invariant breaks. progress, when not
    // null, counts the actions as they finish (a watchdog reads it from another thread).
    MonkeyOutcome play(double seconds, std::atomic<long long>* progress = nullptr);
    const Invariants& invariants() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// A whole monkey run on a launched session, as kestrine --monkey plays it: the play, a watchdog,
// and what it found on standard error. Returns the exit status.
struct MonkeyRun {
    double hours = 0;
    uint64_t seed = 0;
    std::string replay;          // the command line that replays the recording, without the script
    bool keepRecording = false;  // else the recording is removed when everything held
    double hangSeconds = 120;    // real seconds one action may take
};
int runMonkey(Session& session, ke::testing::Harness& harness, Transcript& transcript, Recorder& recorder,
              const MonkeyRun& run);

}  // namespace desktop
