/*
 * Plays random input on the running game and stops at the first rule it breaks. Each step picks
 * commands from one seeded generator and sends them through act, which records a command, plays it
 * and then looks for a broken rule. Meanwhile the Invariants listen to the transcript's lines and
 * the host calls through hooks the Monkey sets for its lifetime. A second thread watches the count
 * of actions and ends the process when it stands still for too long. runMonkey ties these together
 * and reports what was reached, with the command that replays a failure.
 */
#include "platform/desktop/monkey.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include "engine/core/director.h"
#include "engine/core/events.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/services/audio.h"
#include "game/shell/SceneId.h"

namespace desktop {
namespace {

// The scene's id follows the bracket directly, closed by another one: "[7]" is read as 7.
constexpr std::string_view kPresenting = " log presenting .... [";
// A node that covers more of the screen than this is a backdrop (a dimmer, the play field), not
// a button: aimed at less often.
constexpr float kBackdropShare = 0.6f;

// The world-space box of node's content.
ke::Rect worldBox(const ke::Node* node) {
    // All four corners are converted because a node may be turned or flipped: one of 100 x 40
    // turned by 90 degrees fills a box of 40 x 100. For other angles the box is larger than the
    // node, so a point in it can miss.
    const ke::Size& size = node->getContentSize();
    const ke::Vec2 corners[] = {node->convertToWorldSpace({0, 0}), node->convertToWorldSpace({size.width, 0}),
                                node->convertToWorldSpace({0, size.height}),
                                node->convertToWorldSpace({size.width, size.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const ke::Vec2& corner : corners) {
        minX = std::min(minX, corner.x);
        maxX = std::max(maxX, corner.x);
        minY = std::min(minY, corner.y);
        maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// The workbench's loose parts and their outlines go by these names.
constexpr std::string_view kPartPrefix = "part_";
constexpr std::string_view kOutlineSuffix = "_dest";
constexpr const char* kOutlines = "node_dest/";

// What the workbench tells the host as the player walks it, and the word the coverage line uses.
struct WorkbenchEvent {
    std::string_view action;
    const char* reached;  // null: the step's index names it
};
constexpr WorkbenchEvent kWorkbenchEvents[] = {
    {"ASSEMBLEBEGIN", "preview"}, {"ASSEMBLESTEP", nullptr}, {"ASSEMBLEEND", "window"}};

// Every visible, on-stage loose part below node (a part's own outline is no part).
void collectParts(const ke::Node* node, std::vector<const ke::Node*>& parts) {
    // A hidden or off-stage child is skipped with everything below it. Of the names, "part_3" is
    // taken, "part_3_dest" is not, and neither is a bare "part_".
    for (const ke::Node* child : node->getChildren()) {
        if (!child->isVisible() || !child->isRunning()) {
            continue;
        }
        const std::string& name = child->getName();
        if (name.size() > kPartPrefix.size() && name.compare(0, kPartPrefix.size(), kPartPrefix) == 0 &&
            !(name.size() > kOutlineSuffix.size() &&
              name.compare(name.size() - kOutlineSuffix.size(), kOutlineSuffix.size(), kOutlineSuffix) ==
                  0)) {
            parts.push_back(child);
        }
        collectParts(child, parts);
    }
}

// Boxes that do not meet give a width or height of 0, with a corner that means nothing; check the
// size before using the rest.
ke::Rect overlap(const ke::Rect& a, const ke::Rect& b) {
    const float minX = std::max(a.getMinX(), b.getMinX()), maxX = std::min(a.getMaxX(), b.getMaxX());
    const float minY = std::max(a.getMinY(), b.getMinY()), maxY = std::min(a.getMaxY(), b.getMaxY());
    return {minX, minY, std::max(0.0f, maxX - minX), std::max(0.0f, maxY - minY)};
}

}  // namespace

// The set is built on the first call and shared after that. A scene the router gains must be added
// here too, or presenting it counts as a broken rule.
const std::set<int>& Invariants::knownScreens() {
    // Every id the router builds a screen for.
    static const std::set<int> known = [] {
        std::set<int> numbers;
        for (const SceneId id :
             {SceneId::kLoading, SceneId::kMainMenu, SceneId::kAssembly, SceneId::kChooser,
              SceneId::kMiniGameOne, SceneId::kMiniGameTwo, SceneId::kMiniGameFour, SceneId::kMiniGameFive,
              SceneId::kMainMenuFromAssembly, SceneId::kChooserFromAssembly, SceneId::kMainMenuFromChooser,
              SceneId::kMainMenuFromSettings}) {
            numbers.insert(sceneNumber(id));
        }
        return numbers;
    }();
    return known;
}

// Keeps the first fault and drops later ones, which may only follow from it. It is not cleared
// here, so one fault ends the run.
void Invariants::breaks(std::string what) {
    if (broken_.empty()) {
        broken_ = std::move(what);
    }
}

void Invariants::onLine(std::string_view line) {
    const size_t at = line.find(kPresenting);
    if (at == std::string_view::npos) {
        return;
    }
    const std::string_view rest = line.substr(at + kPresenting.size());
    int id = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    // The number must be closed by its bracket: "[12" and "[]" both break the rule. The test for
    // the end of the text comes before the look at *end, which would otherwise read past it.
    if (error != std::errc() || end == rest.data() + rest.size() || *end != ']') {
        breaks("a scene was presented without a readable id: " + std::string(line));
        return;
    }
    // Noted before the check below, so that an unknown id also shows up among the screens reached.
    screens_.insert(id);
    current_ = id;
    if (!knownScreens().count(id)) {
        breaks("the game presented scene " + std::to_string(id) + ", which the router does not know");
    }
}

void Invariants::onHostCall(std::string_view method, std::span<const ke::JavaArg> args) {
    // Something must stand between the verb and "Ad": "showBannerAd" matches, a bare "showAd" does
    // not.
    const auto isAd = [&](std::string_view verb) {
        return method.size() > verb.size() + 2 && method.substr(0, verb.size()) == verb &&
               method.substr(method.size() - 2) == "Ad";
    };
    if (isAd("show") || isAd("hide")) {
        const bool show = isAd("show");
        // Both verbs have four letters, so one cut serves them: "showBannerAd" leaves "BannerAd".
        const std::string kind(method.substr(4));
        // An interstitial is shown once and goes by itself: it has no hide. The banner is asked for
        // again at each workbench step while it is on, which keeps it on.
        if (kind == "InsertAd") {
            return;
        }
        if (show && kind == "BannerAd") {
            adsShown_.insert(kind);
            return;
        }
        // Hiding what is not shown is no fault, as the erase then does nothing. Showing the same
        // kind twice with no hide between is one, except for the two kinds handled above.
        if (!show) {
            adsShown_.erase(kind);
        } else if (!adsShown_.insert(kind).second) {
            breaks(std::string(method) + " while that advertisement was already shown");
        }
        return;
    }
    if (method == "analytics" && args.size() == 4 && args[0].isText() && args[0].getText() == "ASSEMBLE" &&
        args[1].isText() && !args[3].isText()) {
        for (const WorkbenchEvent& event : kWorkbenchEvents) {
            if (args[1].getText() == event.action) {
                // The cast drops the fraction, so an ASSEMBLESTEP with index 3 is noted as
                // "step-3" and not with decimals.
                workbench_.insert(
                    event.reached ? std::string(event.reached)
                                  : "step-" + std::to_string(static_cast<long long>(args[3].getNumber())));
            }
        }
        return;
    }
    if (method == "analytics" && args.size() == 4 && args[0].isText() && args[0].getText() == "SCOREBOARD" &&
        !args[3].isText()) {
        if (args[2].getText() == "ENTER") {
            ++boards_;
            if (args[3].getNumber() < 0) {
                breaks("the results board reported a negative score: " + std::to_string(args[3].getNumber()));
            }
        }
    }
}

// What the monkey carries from one command to the next. The session, harness, transcript and
// recorder are only referred to and must outlive it. All choices draw on the one generator, so
// adding, removing or reordering a draw changes everything a given seed plays after it.
struct Monkey::State {
    Session& session;
    ke::testing::Harness& harness;
    Transcript& transcript;
    Recorder& recorder;
    std::mt19937_64 random;
    ScriptPlayer player;
    MonkeyOutcome outcome;
    Invariants invariants;
    bool held = false;  // a finger is down (a long press in progress)
    ke::Vec2 heldAt;

    State(Session& s, ke::testing::Harness& h, Transcript& t, Recorder& r, uint64_t seed)
        : session(s), harness(h), transcript(t), recorder(r), random(seed), player(h, t, nullptr, {}) {}

    double uniform(double from, double to) {
        return std::uniform_real_distribution<double>(from, to)(random);
    }
    // count must be at least 1, since count - 1 would wrap round at 0; callers check for an empty
    // list first.
    size_t pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }
    bool chance(double p) { return uniform(0, 1) < p; }

    ke::Rect screen() const {
        const ke::Size visible = ke::Director::get().getVisibleSize();
        return {0, 0, visible.width, visible.height};
    }

    // Whole design points inside box (or anywhere on the screen when box is empty).
    ke::Vec2 pointIn(const ke::Rect& box) {
        // The braces below make x be drawn before y, which keeps the order of draws fixed for a
        // seed. Rounding can carry a point up to half a point past the box's edge.
        const ke::Rect within = box.size.width > 0 && box.size.height > 0 ? box : screen();
        return {std::round(static_cast<float>(uniform(within.getMinX(), within.getMaxX()))),
                std::round(static_cast<float>(uniform(within.getMinY(), within.getMaxY())))};
    }

    // Somewhere on a node that can be pressed now, buttons first; anywhere when there is none.
    ke::Vec2 target() {
        const ke::Rect all = screen();
        std::vector<ke::Rect> buttons, backdrops;
        for (const ke::Node* node : ke::Director::get().getEventDispatcher().getTouchableNodes()) {
            const ke::Rect box = overlap(worldBox(node), all);
            if (box.size.width <= 0 || box.size.height <= 0) {
                continue;
            }
            // The box is already cut to the screen, so only the part that shows counts. On a
            // screen of 1000 x 500, a box of 1000 x 400 has a share of 0.8 and is a backdrop; one
            // of 200 x 100 has 0.04 and is a button.
            const float share = box.size.width * box.size.height / (all.size.width * all.size.height);
            (share > kBackdropShare ? backdrops : buttons).push_back(box);
        }
        // With both kinds present, a button is chosen 85 times in 100, a backdrop 10.5 (0.7 of the
        // other 15) and any point of the screen 4.5. With buttons alone it is always a button.
        if (!buttons.empty() && (backdrops.empty() || chance(0.85))) {
            return pointIn(buttons[pick(buttons.size())]);
        }
        if (!backdrops.empty() && chance(0.7)) {
            return pointIn(backdrops[pick(backdrops.size())]);
        }
        return pointIn(all);
    }

    // Plays command and writes it down; false once an invariant has broken.
    bool act(Command command) {
        // The number the command gets in the recording, so that the fault's message can point at
        // it as path:line.
        command.line = recorder.lines() + 1;
        // Recorded before it is played, so that a command that never returns has already been
        // handed to the recorder.
        recorder.add(command);
        const std::string fault = player.runOne(command);
        ++outcome.actions;
        // The harness's log and the recording audio keep every line and call for a test's
        // expectations; the monkey checks them as they come and never reads them back, so they are
        // let go of here and hours of play hold no more than minutes.
        harness.log().clear();
        if (ke::RecordingAudio* audio = ke::RecordingAudio::installed()) {
            audio->clearCalls();
        }
        // The hooks may have noted a fault while the command ran; theirs then stands, as breaks
        // keeps the first.
        if (!fault.empty()) {
            invariants.breaks(fault);
        }
        if (!invariants.broken().empty()) {
            outcome.status = 1;
            outcome.message = recorder.path() + ":" + std::to_string(command.line) + ": after '" +
                              formatCommand(command) + "': " + invariants.broken();
            return false;
        }
        return true;
    }

    bool touch(Command::Kind kind, const ke::Vec2& at) {
        Command command;
        command.kind = kind;
        command.from = at;
        return act(command);
    }

    bool wait(double seconds) {
        Command command;
        command.kind = Command::Kind::kWait;
        command.seconds = seconds;
        return act(command);
    }

    // On the workbench: a loose part dragged onto its outline, most often, as a player who wants
    // the gun built; else dropped somewhere else. False when no part lies loose.
    bool fitAPart(bool* done) {
        // The result says whether a drag was made, and done whether the run may go on; done is
        // written only when the result is true. A part whose outline cannot be found is left out.
        const ke::Scene* scene = ke::Director::get().getRunningScene();
        std::vector<const ke::Node*> parts;
        if (scene) {
            collectParts(scene, parts);
        }
        std::vector<std::pair<ke::Vec2, ke::Vec2>> drags;  // a part's centre, its outline's
        for (const ke::Node* part : parts) {
            // For "part_3" this looks up "node_dest/part_3_dest".
            if (const ke::Node* outline =
                    harness.find(kOutlines + part->getName() + std::string(kOutlineSuffix))) {
                drags.emplace_back(ke::testing::Harness::centreOf(part),
                                   ke::testing::Harness::centreOf(outline));
            }
        }
        if (drags.empty()) {
            return false;
        }
        const auto& [from, to] = drags[pick(drags.size())];
        Command drag;
        drag.kind = Command::Kind::kDrag;
        drag.from = {std::round(from.x), std::round(from.y)};
        drag.to = chance(0.8) ? ke::Vec2{std::round(to.x), std::round(to.y)} : pointIn(screen());
        // Rounded to twentieths of a second: 0.37 becomes 7.4, then 7, then 0.35.
        drag.seconds = std::round(uniform(0.1, 0.6) * 20) / 20;
        *done = act(drag) && wait(chance(0.5) ? 0.1 : 0.6);
        return true;
    }

    // One random thing a player might do.
    bool step() {
        // Returns false once a rule has broken, as act does. Fitting a part comes first, but not
        // under a held finger, whose touch must end before another begins. Away from the workbench
        // fitAPart finds nothing to drag, and the choice falls through to the ones below.
        if (bool done = false; !held && chance(0.8) && fitAPart(&done)) {
            return done;
        }
        if (!held && invariants.current() == sceneNumber(SceneId::kAssembly) && chance(0.6)) {
            // The rifle bursts apart before the first step: a player watches it rather than leave.
            return wait(0.5);
        }
        // One draw is compared with rising limits, so each branch's share is the gap to the limit
        // before it. With no finger down that is 45% taps on a target, 10% taps anywhere, 10%
        // drags, 5% long presses, 3% trips to the background, 2% long waits and 25% short waits.
        const double roll = uniform(0, 1);
        if (held) {
            // A finger already down: slide it, lift it, or leave the app under it.
            if (roll < 0.4) {
                // Slides to a point at most 80 away on each axis. The box is not cut to the
                // screen, so from x = 20 it reaches from -60 to 100.
                heldAt = pointIn({heldAt.x - 80, heldAt.y - 80, 160, 160});
                return touch(Command::Kind::kMove, heldAt) && wait(0.1);
            }
            // Both ways on from here end the touch, by release or by cancel, so the next step may
            // start a new one.
            held = false;
            if (roll < 0.9) {
                return touch(Command::Kind::kRelease, heldAt);
            }
            return touch(Command::Kind::kCancel, heldAt) && background();
        }
        if (roll < 0.45) {
            return touch(Command::Kind::kTap, target());
        }
        if (roll < 0.55) {
            return touch(Command::Kind::kTap, pointIn(screen()));
        }
        if (roll < 0.65) {
            Command drag;
            drag.kind = Command::Kind::kDrag;
            drag.from = target();
            drag.to = pointIn(screen());
            drag.seconds = std::round(uniform(0.05, 1.0) * 20) / 20;
            return act(drag);
        }
        if (roll < 0.70) {
            // The finger stays down when this step ends; the following steps take the held branch
            // until it is lifted or cancelled.
            held = true;
            heldAt = target();
            return touch(Command::Kind::kPress, heldAt) && wait(std::round(uniform(0.1, 2.0) * 10) / 10);
        }
        if (roll < 0.73) {
            return background();
        }
        if (roll < 0.75) {
            // Long enough for a game to run out of time and show its board.
            return wait(std::round(uniform(20, 70)));
        }
        static constexpr double kWaits[] = {0.05, 0.1, 0.25, 0.5, 1, 1.5, 2, 3, 5};
        return wait(kWaits[pick(std::size(kWaits))]);
    }

    bool background() {
        Command away;
        away.kind = Command::Kind::kBackground;
        Command back;
        back.kind = Command::Kind::kForeground;
        // The stay away is a whole 1 to 10 seconds, as std::round takes 0.5 up to 1. A fault on
        // the way ends the run without coming back to the foreground.
        return act(away) && wait(std::round(uniform(0.5, 10))) && act(back);
    }
};

Monkey::Monkey(Session& session, ke::testing::Harness& harness, Transcript& transcript, Recorder& recorder,
               uint64_t seed)
    : state_(std::make_unique<State>(session, harness, transcript, recorder, seed)) {
    // Both hooks reach the state through this, which is why the destructor has to take them off
    // again: the transcript and the session may live on after the monkey.
    transcript.setWatcher([this](std::string_view line) { state_->invariants.onLine(line); });
    session.watchHostCalls(
        [this](const ke::JavaCall& call) { state_->invariants.onHostCall(call.method, call.args); });
}

Monkey::~Monkey() {
    state_->transcript.setWatcher(nullptr);
    state_->session.watchHostCalls(nullptr);
}

// Plays until seconds have passed on the harness's clock or a rule breaks. The recording is
// finished either way.
MonkeyOutcome Monkey::play(double seconds, std::atomic<long long>* progress) {
    State& state = *state_;
    const double start = state.harness.time();
    // The logo and the loading screen first, as a player who waits for them.
    bool fine = state.wait(2.5) && state.wait(12);
    while (fine && state.harness.time() - start < seconds) {
        fine = state.step();
        if (fine && !ke::Director::get().getRunningScene()) {
            state.invariants.breaks("no scene is running");
            // This fault was found outside act, which alone sets the status and message; a wait of
            // no length passes through act and so turns it into a result.
            fine = state.wait(0);
        }
        if (progress) {
            progress->store(state.outcome.actions);
        }
    }
    state.recorder.finish();
    state.outcome.seconds = state.harness.time() - start;
    return state.outcome;
}

const Invariants& Monkey::invariants() const {
    return state_->invariants;
}

struct Watchdog::Thread {
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

// Calls it a hang when progress keeps one value for longer than limitSeconds of real time. The
// thread reads progress by reference, so the counter must outlive the watchdog.
Watchdog::Watchdog(const std::atomic<long long>& progress, double limitSeconds, std::string whatHung)
    : thread_(std::make_unique<Thread>()) {
    Thread& held = *thread_;
    held.thread = std::thread([&held, &progress, limitSeconds, whatHung = std::move(whatHung)] {
        using Clock = std::chrono::steady_clock;
        long long seen = progress.load();
        Clock::time_point since = Clock::now();
        std::unique_lock lock(held.mutex);
        while (!held.stop) {
            // Gives up the mutex while it sleeps, so the destructor can set stop. Waking early
            // does no harm, as each round only compares the count and the clock.
            held.wake.wait_for(lock, std::chrono::milliseconds(100));
            const long long now = progress.load();
            if (now != seen) {
                seen = now;
                since = Clock::now();
            } else if (std::chrono::duration<double>(Clock::now() - since).count() > limitSeconds) {
                std::fprintf(stderr, "kestrine: hang: %s (no progress for %.0f s of real time)\n",
                             whatHung.c_str(), limitSeconds);
                std::fflush(stderr);
                // Ends the process at once, without destructors or exit handlers: the playing
                // thread is stuck and could not be waited for. Hence the flush by hand above.
                std::_Exit(4);
            }
        }
    });
}

Watchdog::~Watchdog() {
    {
        // stop is set under the mutex so that the wake-up cannot fall between the thread's test of
        // it and its wait. The lock is let go before the join, because the thread needs it to
        // leave its wait.
        std::lock_guard lock(thread_->mutex);
        thread_->stop = true;
    }
    thread_->wake.notify_all();
    thread_->thread.join();
}

// Returns 0 for a run with no broken rule, else the outcome's status, which act sets to 1. A hang
// never returns here, as the watchdog ends the process with 4.
int runMonkey(Session& session, ke::testing::Harness& harness, Transcript& transcript, Recorder& recorder,
              const MonkeyRun& run) {
    const std::string replay = run.replay + " --script " + recorder.path();
    std::fprintf(stderr, "kestrine: monkey: seed %llu, %g virtual hours, recording to %s\n",
                 static_cast<unsigned long long>(run.seed), run.hours, recorder.path().c_str());
    std::fflush(stderr);
    Monkey monkey(session, harness, transcript, recorder, run.seed);
    std::atomic<long long> progress{0};
    MonkeyOutcome outcome;
    {
        // The block ends the watchdog as soon as play returns, so the report below is not timed.
        // progress is declared outside it and so outlives the thread that reads it.
        Watchdog watchdog(progress, run.hangSeconds,
                          "the monkey (seed " + std::to_string(run.seed) + ") stood still; " + replay +
                              " replays it up to there");
        outcome = monkey.play(run.hours * 3600, &progress);
    }
    std::fflush(stdout);
    std::string screens, workbench;
    for (const int id : monkey.invariants().screens()) {
        screens += " " + std::to_string(id);
    }
    for (const std::string& reached : monkey.invariants().workbench()) {
        workbench += " " + reached;
    }
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr,
                 "kestrine: monkey: %lld actions over %.2f virtual hours; screens reached:%s; workbench "
                 "reached:%s; results boards: %d; peak memory %ld KB\n",
                 outcome.actions, outcome.seconds / 3600, screens.c_str(), workbench.c_str(),
                 monkey.invariants().boards(), usage.ru_maxrss);
    // A failed run returns before the removal below, whatever keepRecording says, because the
    // replay command names the recording.
    if (outcome.status != 0) {
        std::fprintf(stderr, "kestrine: monkey (seed %llu): %s\nkestrine: replay: %s\n",
                     static_cast<unsigned long long>(run.seed), outcome.message.c_str(), replay.c_str());
        return outcome.status;
    }
    if (!run.keepRecording) {
        // A recording that cannot be removed does not turn a good run into a failure.
        std::error_code ignored;
        std::filesystem::remove(recorder.path(), ignored);
    }
    return 0;
}

}  // namespace desktop
