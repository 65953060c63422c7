// Monkey play: what it holds the game to, the watchdog that tells a hang, and a run that replays
// to the very same transcript from its recording alone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/desktop/monkey.h"
#include "run_program.h"

namespace desktop {
namespace {

using desktop_test::ProgramRun;
using desktop_test::runKestrine;
using desktop_test::TempDir;

// One host call of a case. Both fields go to Invariants::onHostCall as they stand, in list order,
// since the pairing of ads depends on what was called before.
struct Call {
    const char* method;
    std::vector<ke::JavaArg> args;
};

// One row of the table: transcript lines and host calls to feed in, and what should come out. The
// loop feeds the lines before the calls, so a row cannot interleave the two.
struct InvariantCase {
    const char* name;
    std::vector<const char*> lines;
    std::vector<Call> calls;
    const char* broken;  // a part of the message; empty: everything holds
};

// Plays the rows through onLine and onHostCall and reads the verdict from broken(), which is empty
// as long as nothing has broken.
TEST(Invariants, EachIsHeldOrNamedWhenItBreaks) {
    // The last argument is the score. An ENTER with 200 followed by a LEAVE with 900 holds, while
    // an ENTER with -5 is reported as "negative score: -5".
    const std::vector<ke::JavaArg> enter{"SCOREBOARD", "grp.rescuethered", "ENTER", 200};
    const std::vector<ke::JavaArg> negative{"SCOREBOARD", "grp.rescuethered", "ENTER", -5};
    const std::vector<ke::JavaArg> leave{"SCOREBOARD", "grp.rescuethered", "LEAVE", 900};
    const InvariantCase cases[] = {
        {"known screens", {"2.500 log presenting .... [100]", "15.000 log presenting .... [203]"}, {}, ""},
        {"an unknown screen",
         {"9.000 log presenting .... [106]"},
         {},
         "scene 106, which the router does not know"},
        {"a garbled screen", {"9.000 log presenting .... [1x]"}, {}, "without a readable id"},
        {"ads in pairs, a spare hide at launch",
         {},
         {{"hideBannerAd", {}},
          {"showBannerAd", {}},
          {"showNativeAd", {}},
          {"hideBannerAd", {}},
          {"hideNativeAd", {}},
          {"showBannerAd", {}},
          {"showInsertAd", {}},
          {"showInsertAd", {}}},
         ""},
        // Each workbench step asks for the banner that is already on.
        {"a banner asked for again while on", {}, {{"showBannerAd", {}}, {"showBannerAd", {}}}, ""},
        {"a native ad shown twice", {}, {{"showNativeAd", {}}, {"showNativeAd", {}}}, "showNativeAd while"},
        {"a board's score", {}, {{"analytics", enter}, {"analytics", leave}}, ""},
        {"a negative score", {}, {{"analytics", negative}}, "negative score: -5"},
    };
    for (const InvariantCase& c : cases) {
        // A new object for each row: what is on screen and what has broken carry over between
        // calls, so a shared one would let one row's ads or fault decide the next row's result.
        Invariants invariants;
        for (const char* line : c.lines) {
            invariants.onLine(line);
        }
        for (const Call& call : c.calls) {
            invariants.onHostCall(call.method, call.args);
        }
        // Tests the first character: an empty string starts with its terminating zero, which
        // selects the branch that wants no message at all.
        if (*c.broken) {
            EXPECT_NE(invariants.broken().find(c.broken), std::string::npos)
                << c.name << ": " << invariants.broken();
        } else {
            EXPECT_EQ(invariants.broken(), "") << c.name;
        }
    }
}

// Screen 100 is presented twice but counted once, because the result is a set. The one ENTER on a
// scoreboard makes one board.
TEST(Invariants, CountWhatWasReached) {
    Invariants invariants;
    invariants.onLine("2.500 log presenting .... [100]");
    invariants.onLine("5.000 log presenting .... [101]");
    invariants.onLine("9.000 log presenting .... [100]");
    invariants.onHostCall("analytics", std::vector<ke::JavaArg>{"SCOREBOARD", "g", "ENTER", 0});
    // Assembly calls become names: the begin call's preview.csb gives "preview", step_1.csb gives
    // "step-1", and the end gives "window". Step 2 is left out on purpose: reaching step 3 must
    // not count it as reached.
    for (const std::vector<ke::JavaArg>& args :
         std::vector<std::vector<ke::JavaArg>>{{"ASSEMBLE", "ASSEMBLEBEGIN", "preview.csb", 0},
                                               {"ASSEMBLE", "ASSEMBLESTEP", "step_1.csb", 1},
                                               {"ASSEMBLE", "ASSEMBLESTEP", "step_3.csb", 3},
                                               {"ASSEMBLE", "ASSEMBLEEND", "END", 0}}) {
        invariants.onHostCall("analytics", args);
    }
    EXPECT_EQ(invariants.screens(), (std::set<int>{100, 101}));
    EXPECT_EQ(invariants.boards(), 1);
    EXPECT_EQ(invariants.workbench(), (std::set<std::string>{"preview", "step-1", "step-3", "window"}));
}

TEST(WatchdogDeathTest, PlayThatStandsStillEndsTheProcessAsAHang) {
    // The threadsafe style starts the test binary anew for the child instead of carrying on from a
    // bare fork, which matters when threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The counter stays at 0, so the watchdog has to act after 0.3 s, long before the 5 s sleep is
    // over. If it does not, the child exits with 0, which fails against the expected 4. The text
    // is matched against the child's stderr.
    EXPECT_EXIT(
        {
            std::atomic<long long> progress{0};
            Watchdog watchdog(progress, 0.3, "seed 9 stood still");
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::exit(0);
        },
        ::testing::ExitedWithCode(4), "hang: seed 9 stood still");
}

// A watchdog that fired would end the whole test process, so reaching the end is the check. The
// counter is declared first and so outlives the watchdog that watches it.
TEST(Watchdog, PlayThatMovesOnIsLeftAlone) {
    std::atomic<long long> progress{0};
    {
        Watchdog watchdog(progress, 0.3, "never");
        // Eight waits of 100 ms make 0.8 s, well past the 0.3 s limit, while the gap between two
        // steps stays near 0.1 s. The play survives only if a change of the counter restarts the
        // wait.
        for (int i = 0; i < 8; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            ++progress;
        }
    }
    SUCCEED();
}

// The recording is all a replay needs: seed and settings in its header, every action after it.
TEST(Monkey, ARecordedRunReplaysToTheSameTranscript) {
    TempDir dir;
    const std::string recording = dir / "monkey.ks";
    // 0.1 virtual hours are 360 virtual seconds of play. The setting is given here so that the
    // recording's header has one to carry.
    const ProgramRun played = runKestrine({"--headless", "--no-jvm", "--monkey", "0.1", "--seed", "3",
                                           "--set", "IS_ASSEMBLE_COMPLETED=true", "--record", recording},
                                          dir);
    ASSERT_EQ(played.status, 0) << played.err;
    EXPECT_NE(played.err.find("monkey: seed 3, 0.1 virtual hours, recording to " + recording),
              std::string::npos)
        << played.err;
    EXPECT_NE(played.err.find("screens reached: 100 101"), std::string::npos) << played.err;
    const std::string script = desktop_test::readFile(recording);
    EXPECT_NE(script.find("seed 3\nset IS_ASSEMBLE_COMPLETED=true\n"), std::string::npos)
        << script.substr(0, 300);

    // Neither the seed nor the setting is given again: if the recording lacked them, the
    // transcripts could differ.
    const ProgramRun replayed = runKestrine({"--headless", "--no-jvm", "--script", recording}, dir);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    // Guards the comparison below, which two empty or cut-off transcripts would also pass.
    EXPECT_GT(played.out.size(), 1000u);
    EXPECT_EQ(replayed.out, played.out);
}

// Without --record the recording is only kept when it is needed: here everything held.
TEST(Monkey, AFineRunLeavesNoScratchRecording) {
    TempDir dir;
    // TMPDIR points into the test's own folder, so a scratch recording left behind would lie where
    // the loop below looks for .ks files.
    const ProgramRun played = runKestrine({"--headless", "--no-jvm", "--monkey", "0.01", "--seed", "4"}, dir,
                                          {"TMPDIR=" + (dir / "")});
    ASSERT_EQ(played.status, 0) << played.err;
    size_t left = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        left += entry.path().extension() == ".ks" ? 1 : 0;
    }
    EXPECT_EQ(left, 0u);
}

}  // namespace
}  // namespace desktop
