// The command line: which run each set of options makes, and every unusable one refused with a
// message that names the fault.
#include <gtest/gtest.h>

#include "platform/desktop/options.h"

namespace desktop {
namespace {

// For command lines that must be accepted. A refusal is recorded with its message, and default
// options are returned so that the calling test can go on without reading an empty optional.
Options parse(const std::vector<std::string>& args, bool display) {
    ParsedOptions parsed = parseOptions(args, display);
    EXPECT_TRUE(parsed.options) << parsed.error;
    return parsed.options.value_or(Options{});
}

// The display flag is passed in, so the rows do not depend on the machine running the test. The
// same arguments can give two modes: "--seconds 3" plays in a window with a display and headless
// without one, in neither case with the tour.
TEST(Options, TheModeFollowsTheDisplayUnlessAScriptOrTourAsks) {
    struct Case {
        std::vector<std::string> args;
        bool display;
        Mode mode;
        bool autoplay;
    };
    // Headless does not always mean the tour: --headless alone turns autoplay on, while --script,
    // --monkey and --seconds bring their own play or end and leave it off. An explicit --window
    // stays a window even without a display, as parsing does not refuse it.
    const Case cases[] = {
        {{}, true, Mode::kWindow, false},
        // No display and nothing asked: the tour, so a newcomer sees every screen.
        {{}, false, Mode::kHeadless, true},
        {{"--headless"}, true, Mode::kHeadless, true},
        {{"--window"}, false, Mode::kWindow, false},
        {{"--script", "a.ks"}, true, Mode::kHeadless, false},
        {{"--autoplay"}, true, Mode::kHeadless, true},
        {{"--monkey", "0.5"}, true, Mode::kHeadless, false},
        {{"--seconds", "3"}, false, Mode::kHeadless, false},
        {{"--seconds", "3"}, true, Mode::kWindow, false},
    };
    for (const Case& c : cases) {
        const Options options = parse(c.args, c.display);
        // The rows have no names, so the message prints the arguments and the display flag to tell
        // which one failed.
        EXPECT_EQ(options.mode, c.mode) << ::testing::PrintToString(c.args) << " display " << c.display;
        EXPECT_EQ(options.autoplay, c.autoplay)
            << ::testing::PrintToString(c.args) << " display " << c.display;
    }
}

// Gives all the options in one command line, so a value taken by the wrong option would show up as
// well.
TEST(Options, ReadsEveryValue) {
    const Options options =
        parse({"--res",        "pack",      "--settings", "s.kvs",    "--set",    "IS_MUSIC_ENABLE=false",
               "--set",        "COUNT=-12", "--set",      "NAME=a=b", "--set",    "EMPTY=",
               "--frame-size", "768x1024",  "--seed",     "42",       "--no-jvm", "--shots",
               "out",          "--seconds", "0.5"},
              false);
    EXPECT_EQ(options.res, "pack");
    EXPECT_EQ(options.settings, "s.kvs");
    // An ASSERT, because the lines below index up to sets[3] and must not run on a shorter list.
    // Repeated --set options add up in the order given.
    ASSERT_EQ(options.sets.size(), 4u);
    EXPECT_EQ(options.sets[0].first, "IS_MUSIC_ENABLE");
    EXPECT_EQ(options.sets[0].second, ke::Value(false));
    EXPECT_EQ(options.sets[1].second, ke::Value(-12));
    // The split is at the first equals sign: NAME=a=b gives the key NAME and the value "a=b".
    EXPECT_EQ(options.sets[2].first, "NAME");
    EXPECT_EQ(options.sets[2].second, ke::Value("a=b"));
    // An empty value is allowed and stays empty text, whereas an empty key, as in "=1", is
    // refused.
    EXPECT_EQ(options.sets[3].second, ke::Value(""));
    EXPECT_EQ(options.frameSize, ke::Size(768, 1024));
    EXPECT_EQ(options.seed, 42.0);
    EXPECT_TRUE(options.noJvm);
    EXPECT_EQ(options.shots, "out");
    EXPECT_TRUE(options.shotsGiven);
    EXPECT_EQ(options.seconds, 0.5);
}

// The order of trial matters to whoever stores a setting: exact "true" or "false" becomes a
// switch, a whole number that fits an int becomes a number, and the rest is kept as text
// unchanged.
TEST(Options, SettingValuesTakeTheirTypeFromTheirText) {
    EXPECT_EQ(settingValue("true"), ke::Value(true));
    EXPECT_EQ(settingValue("false"), ke::Value(false));
    EXPECT_EQ(settingValue("7"), ke::Value(7));
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // putting a minus before it would give a wider type.
    EXPECT_EQ(settingValue("-2147483648"), ke::Value(-2147483647 - 1));
    // What an int cannot hold, or only looks like a number or a switch, stays text.
    EXPECT_EQ(settingValue("2147483648"), ke::Value("2147483648"));
    // A number must take up the whole text: reading 7 and dropping "px" would lose part of the
    // value.
    EXPECT_EQ(settingValue("7px"), ke::Value("7px"));
    EXPECT_EQ(settingValue("True"), ke::Value("True"));
    EXPECT_EQ(settingValue("1.5"), ke::Value("1.5"));
}

// Ties the help to the limits the parser enforces: the refusals below name the same 8192 and
// 1000000, so a changed limit has to be changed in both places.
TEST(Options, TheHelpSaysTheBoundsOfFrameAndSeconds) {
    const std::string help = kUsage;
    EXPECT_NE(help.find("--frame-size WxH      the frame in pixels, 1 to 8192 each way"), std::string::npos);
    EXPECT_NE(help.find("0 to 1000000"), std::string::npos);
}

// Covers three kinds of refusal: unknown options or missing values, values out of form or range,
// and options that are fine alone but not together.
TEST(Options, RefusesWhatCannotBeUsed) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Some rows sit close to a rule. "16x16384" is well formed but over 8192, "0x10x768" must not
    // pass as a hexadecimal width, and "1e8" is a readable number above the 1000000 limit. " 5" is
    // refused although common number readers skip leading blanks.
    const Case cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"script.ks"}, "unknown option 'script.ks'"},
        {{"--res"}, "--res needs a path"},
        {{"--script", ""}, "--script needs a path"},
        {{"--set", "novalue"}, "expected KEY=VALUE"},
        {{"--set", "=1"}, "expected KEY=VALUE"},
        {{"--set"}, "--set needs KEY=VALUE"},
        {{"--frame-size", "0x768"}, "--frame-size '0x768'"},
        {{"--frame-size", "1024x0"}, "--frame-size '1024x0'"},
        {{"--frame-size", "1024"}, "expected WxH"},
        {{"--frame-size", "-1x5"}, "expected WxH"},
        {{"--frame-size", "1024x768x2"}, "expected WxH"},
        {{"--frame-size", "99999x768"}, "expected WxH"},
        {{"--frame-size", "16x16384"}, "whole pixels from 1 to 8192"},
        {{"--frame-size", "0x10x768"}, "expected WxH"},
        {{"--frame-size"}, "expected WxH"},
        {{"--seed", "-1"}, "--seed '-1'"},
        {{"--seed", "1.5"}, "whole number"},
        {{"--seed", "x"}, "whole number"},
        {{"--seconds", "-2"}, "--seconds '-2'"},
        {{"--seconds", "inf"}, "--seconds 'inf'"},
        {{"--seconds", "1e8"}, "seconds from 0 to 1000000"},
        {{"--seconds", "1e15"}, "seconds from 0 to 1000000"},
        // Plain decimals only: hexadecimal is a slip, not a number of seconds.
        {{"--seconds", "0x10"}, "--seconds '0x10'"},
        {{"--seed", "0x10"}, "--seed '0x10'"},
        {{"--monkey", "0x1"}, "--monkey '0x1'"},
        {{"--seed", " 5"}, "--seed ' 5'"},
        {{"--window", "--headless"}, "exclude each other"},
        {{"--script", "a.ks", "--autoplay"}, "exclude each other"},
        {{"--autoplay", "--seconds", "2"}, "cannot be combined"},
        {{"--window", "--script", "a.ks"}, "play headless"},
        {{"--monkey", "0"}, "--monkey '0'"},
        {{"--monkey", "1e9"}, "at most"},
        {{"--monkey", "1", "--autoplay"}, "exclude each other"},
        {{"--monkey", "1", "--seconds", "3"}, "cannot be combined"},
        {{"--monkey", "1", "--window"}, "play headless"},
        {{"--record", "r.ks", "--headless"}, "add --window or --monkey"},
        {{"--record", "r.ks", "--script", "a.ks"}, "add --window or --monkey"},
        {{"--record"}, "--record needs a path"},
    };
    for (const Case& c : cases) {
        // A display is reported as present, so no refusal here can come from the lack of one.
        const ParsedOptions parsed = parseOptions(c.args, true);
        // A refusal must leave options empty as well as set the message, since callers such as
        // parse above decide by options alone.
        EXPECT_FALSE(parsed.options) << ::testing::PrintToString(c.args);
        EXPECT_NE(parsed.error.find(c.message), std::string::npos)
            << ::testing::PrintToString(c.args) << " gave: " << parsed.error;
    }
}

}  // namespace
}  // namespace desktop
