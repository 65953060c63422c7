// The kestrine program as a player, a tester or the team runs it: headless scripts and their
// transcript, screenshots at each frame size, repeatable runs, bad input, the window under Xvfb
// and the Java host's lines.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "engine/services/settings_store.h"
#include "run_program.h"

namespace desktop {
namespace {

using desktop_test::ProgramRun;
using desktop_test::runCommand;
using desktop_test::runKestrine;
using desktop_test::TempDir;

// From launch to the main menu, into the settings overlay, music off, and back to a fresh menu.
constexpr const char* kWalk =
    "# logo, loading, menu\n"
    "wait 2.5\n"
    "expect presenting .... [100]\n"
    "wait 12\n"
    "expect presenting .... [101]\n"
    "# the settings overlay and its music switch\n"
    "tap-node #103\n"
    "wait 0.3\n"
    "expect-node node_music_menu\n"
    "tap-node layer_setting/#100\n"
    "wait 0.1\n"
    "expect audio stop-music\n"
    "tap-node layer_setting/button_back\n"
    "wait 0.3\n"
    "expect presenting .... [203]\n";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The index of the first line holding text at or after from; -1 when none.
int find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i) {
        if (lines[static_cast<size_t>(i)].find(text) != std::string::npos) {
            return i;
        }
    }
    return -1;
}

int count(const std::vector<std::string>& lines, const std::regex& pattern) {
    int found = 0;
    for (const std::string& line : lines) {
        found += std::regex_match(line, pattern) ? 1 : 0;
    }
    return found;
}

struct Picture {
    int width = 0, height = 0;
    size_t colours = 0;  // distinct colours
};

Picture readPng(const std::string& path) {
    Picture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        return picture;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    picture.width = s->w;
    picture.height = s->h;
    std::set<uint32_t> colours;
    for (int y = 0; y < s->h; ++y) {
        for (int x = 0; x < s->w; ++x) {
            colours.insert(static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]);
        }
    }
    picture.colours = colours.size();
    SDL_FreeSurface(s);
    return picture;
}

// What a run that opens SDL's video needs in its environment. A window draws with SDL's software
// renderer, presented without a GL driver, so that the tests run alike on every machine. (The
// session bus connection SDL keeps for the desktop is in kestrine's own list of third-party
// leaks.)
std::vector<std::string> videoEnvironment(const TempDir& dir, std::vector<std::string> more = {}) {
    (void)dir;
    more.push_back("SDL_AUDIODRIVER=dummy");
    more.push_back("SDL_RENDER_DRIVER=software");
    more.push_back("SDL_FRAMEBUFFER_ACCELERATION=0");
    return more;
}

TEST(Program, AScriptWalksFromTheLogoToTheSettingsAndBack) {
    TempDir dir;
    const ProgramRun run =
        runKestrine({"--headless", "--no-jvm", "--seed", "5", "--script", dir.write("walk.ks", kWalk)}, dir);
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "0.000 log D/main: kestrine_entry");
    // Every line is one event stamped with the virtual time.
    EXPECT_EQ(count(lines, std::regex(R"(\d+\.\d{3} (log|host|audio|shot) .*)")),
              static_cast<int>(lines.size()))
        << run.out;
    // The logo's fade takes 2.5 s of virtual time, whatever the machine.
    const int loading = find(lines, "2.500 log presenting .... [100]");
    const int menu = find(lines, "log presenting .... [101]", loading);
    const int music = find(lines, "audio music sound/bg.mp3", menu);
    const int settings = find(lines, "analytics", music);  // no host here: the bridge's own line
    const int stopped = find(lines, "audio stop-music", settings);
    const int back = find(lines, "log presenting .... [203]", stopped);
    EXPECT_GE(loading, 0) << run.out;
    EXPECT_GT(menu, loading) << run.out;
    EXPECT_GT(music, menu) << run.out;
    EXPECT_GT(settings, music) << run.out;
    EXPECT_GT(stopped, settings) << run.out;
    EXPECT_GT(back, stopped) << run.out;
    // Without the Java host nothing claims to be the host.
    EXPECT_EQ(find(lines, " host "), -1) << run.out;
}

TEST(Program, AFailedExpectationEndsTheRunWithItsLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"wait 1\nexpect presenting .... [999]\nwait 100\n",
         "x.ks:2: expect: no transcript line so far holds"},
        {"expect-node no_such_node\n", "x.ks:1: expect-node: no visible node 'no_such_node'"},
        {"wait 0.5\n\ntap-node #4242\n", "x.ks:3: tap-node: no visible node '#4242'"},
        {"tap-item no_list 0\n", "x.ks:1: tap-item: no visible list view 'no_list'"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ProgramRun run = runKestrine(
            {"--headless", "--no-jvm", "--seed", "1", "--script", dir.write("x.ks", c.script)}, dir);
        EXPECT_EQ(run.status, 1) << c.script << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The run stops at the failure: the 100 s that follow the first one are never played.
        EXPECT_EQ(find(linesOf(run.out), "100."), -1);
    }
}

TEST(Program, TapItemScrollsTheItemIntoViewFirst) {
    TempDir dir;
    // The chooser shows three entries and a part of the fourth: the fourth is the sniper game.
    const std::string chooser = "wait 15\ntap-node #102\nwait 3\nexpect presenting .... [103]\n";
    const ProgramRun run = runKestrine(
        {"--headless", "--no-jvm", "--seed", "1", "--script",
         dir.write("item.ks",
                   chooser + "tap-item list_mini_game 3\nwait 0.2\nexpect presenting .... [108]\n")},
        dir);
    EXPECT_EQ(run.status, 0) << run.err;

    const ProgramRun beyond = runKestrine({"--headless", "--no-jvm", "--seed", "1", "--script",
                                           dir.write("beyond.ks", chooser + "tap-item list_mini_game 99\n")},
                                          dir);
    EXPECT_EQ(beyond.status, 1);
    EXPECT_NE(beyond.err.find("beyond.ks:5: tap-item: list view 'list_mini_game' has"), std::string::npos)
        << beyond.err;
    EXPECT_NE(beyond.err.find("there is no item 99"), std::string::npos) << beyond.err;
}

TEST(Program, QuitEndsAScriptThatHeldSoFar) {
    TempDir dir;
    const ProgramRun run = runKestrine({"--headless", "--no-jvm", "--seed", "1", "--script",
                                        dir.write("q.ks", "wait 0.1\nquit\nexpect never\n")},
                                       dir);
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(Program, BadInputIsRefusedBeforeAnythingRuns) {
    TempDir dir;
    const std::string badScript = dir.write("bad.ks", "wait 1\n# fine so far\ntapp 10 20\n");
    // Nobody writes to it: opening it to read would wait for ever.
    const std::string fifo = dir / "pipe";
    std::filesystem::create_directory(dir / "empty-pack");
    const std::string notAFolder = dir.write("plain.txt", "a file, not a folder");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--script", badScript}, badScript + ":3: unknown command 'tapp'"},
        {{"--script", dir / "missing.ks"}, "cannot read it: no such file"},
        {{"--script", dir.path().string()}, "cannot read it: a folder, not a file"},
        {{"--script", "/dev/null"}, "cannot read it: a device, not a file"},
        {{"--script", fifo}, "cannot read it: a FIFO, not a file"},
        {{"--res", dir / "no-pack"}, "no such resource pack folder"},
        {{"--res", dir / "empty-pack"}, "not a resource pack: brasketh.xml is missing from it"},
        {{"--res", "/"}, "--res /: not a resource pack: brasketh.xml is missing"},
        {{"--autoplay", "--shots", notAFolder}, "--shots " + notAFolder + ": cannot write screenshots there"},
        {{"--autoplay", "--shots", notAFolder + "/under"}, "cannot write screenshots there"},
        {{"--settings", dir / "missing.kvs"}, "settings file: no such file"},
        {{"--settings", dir.path().string()}, "settings file: a folder, not a file"},
        {{"--settings", fifo}, "settings file: a FIFO, not a file"},
        {{"--frame-size", "0x768"}, "--frame-size '0x768'"},
        {{"--seed", "soon"}, "--seed 'soon'"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"--headless", "--no-jvm"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun run = runKestrine(args, dir);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(c.args) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "nothing runs on bad input";
    }
}

class Screenshots : public ::testing::TestWithParam<std::pair<int, int>> {
  protected:
    static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG); }
    static void TearDownTestSuite() { IMG_Quit(); }
};

TEST_P(Screenshots, TheMenuFillsTheFrameAtEachSize) {
    const auto [width, height] = GetParam();
    TempDir dir;
    const std::string script = dir.write("menu.ks", "wait 15\nexpect presenting .... [101]\nshot menu\n");
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const ProgramRun run = runKestrine(
        {"--headless", "--no-jvm", "--frame-size", size, "--script", script, "--shots", dir / "shots"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("shot " + (dir / "shots") + "/menu.png"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("1 screenshot in"), std::string::npos) << run.err;
    const Picture menu = readPng(dir / "shots/menu.png");
    EXPECT_EQ(menu.width, width);
    EXPECT_EQ(menu.height, height);
    // Buttons, text and the panel, not one flat colour.
    EXPECT_GT(menu.colours, 32u);
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, Screenshots,
                         ::testing::Values(std::pair{1024, 768}, std::pair{768, 1024}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" +
                                    std::to_string(info.param.second);
                         });

// The tour finds what it taps by node, so it plays to its end on every frame shape, even one pixel.
TEST(Program, TheTourPlaysOnEveryFrameShape) {
    TempDir dir;
    for (const char* size : {"1280x720", "720x1280", "2340x1080", "1080x2400", "1x1"}) {
        const ProgramRun run = runKestrine({"--headless", "--no-jvm", "--autoplay", "--seed", "5",
                                            "--frame-size", size, "--shots", dir / size},
                                           dir);
        EXPECT_EQ(run.status, 0) << size << ": " << run.err;
        EXPECT_TRUE(std::filesystem::exists(dir / (std::string(size) + "/32-badge-tapped.png"))) << size;
    }
}

// A tap aimed at a node that something else takes is a failed step, not a quiet success: here the
// settings overlay lies over the menu's battle button.
TEST(Program, TapNodeFailsWhenAnOverlayTakesTheTap) {
    TempDir dir;
    const std::string script =
        dir.write("covered.ks", "wait 15\ntap-node #103\nwait 0.3\ntap-node node_arena/#102\n");
    const ProgramRun run = runKestrine({"--headless", "--no-jvm", "--script", script}, dir);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(
        run.err.find(script + ":4: tap-node: 'node_arena/#102' is covered: 'layer_setting' took the tap"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.out.find("presenting .... [103]"), std::string::npos) << "the chooser never opened";
}

// The settings' switches stand on markers of their own screen: a tap on a marker reaches the switch
// drawn over it, and that is the tap meant.
TEST(Program, TapNodeOnAMarkerReachesTheSwitchOverIt) {
    TempDir dir;
    const std::string script = dir.write("switches.ks",
                                         "wait 15\ntap-node #103\nwait 0.3\ntap-node node_music_menu\n"
                                         "wait 0.2\nexpect audio stop-music\ntap-node node_sound_menu\n");
    const ProgramRun run = runKestrine({"--headless", "--no-jvm", "--script", script}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST(Program, TheSameSeedPlaysTheSameTourTwice) {
    TempDir dir;
    const auto tour = [&](const char* seed) {
        return runKestrine({"--headless", "--no-jvm", "--autoplay", "--seed", seed, "--shots", dir / "shots"},
                           dir);
    };
    const ProgramRun first = tour("7");
    const ProgramRun second = tour("7");
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_GT(linesOf(first.out).size(), 20u);
    EXPECT_NE(first.out.find("shot "), std::string::npos);
    EXPECT_EQ(first.out, second.out);
    // The seed is what the game draws its targets from: another one plays another game.
    const ProgramRun other = tour("8");
    ASSERT_EQ(other.status, 0) << other.err;
    EXPECT_NE(first.out, other.out);
}

TEST(Program, TheTourEndsWithTheBadgeOfAPlayerWhoAssembledTheGun) {
    TempDir dir;
    // No display and nothing asked: the tour, as the play command runs it.
    const ProgramRun run = runKestrine({"--no-jvm", "--seed", "2", "--shots", dir / "shots"}, dir,
                                       {"DISPLAY=", "WAYLAND_DISPLAY="});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("screenshots in " + (dir / "shots")), std::string::npos) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    // A second launch after the fresh player's tour, on the clock from 0 again, whose menu holds
    // the badge: its tap opens the portal.
    const int fresh = find(lines, "/30-menu-badge.png");
    const int relaunch = find(lines, "0.000 log D/main: kestrine_entry", fresh);
    const int badge = find(lines, "/31-menu-badge-next-launch.png", relaunch);
    EXPECT_GT(fresh, 0) << run.out;
    EXPECT_GT(relaunch, fresh) << run.out;
    EXPECT_GT(badge, relaunch) << run.out;
    EXPECT_GT(find(lines, "gotoTovikProtal", badge), badge) << run.out;
    EXPECT_EQ(find(lines, "gotoTovikProtal"), find(lines, "gotoTovikProtal", badge)) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "shots/31-menu-badge-next-launch.png"));
    // The screenshots of both legs are numbered in the order they are taken, 01, 02, ... with no
    // gap, and no two of them are the same picture.
    std::vector<std::string> shots;
    for (const std::string& line : lines) {
        const size_t at = line.find("shot " + (dir / "shots") + "/");
        if (at != std::string::npos) {
            shots.push_back(line.substr(at + 6 + (dir / "shots").size()));
        }
    }
    ASSERT_GT(shots.size(), 20u);
    std::set<std::string> pictures;
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(shots[i]);
        char number[24];
        std::snprintf(number, sizeof number, "%02zu-", i + 1);
        EXPECT_EQ(shots[i].rfind(number, 0), 0u);
        std::ifstream in(dir / ("shots/" + shots[i]), std::ios::binary);
        EXPECT_TRUE(pictures.insert(std::string(std::istreambuf_iterator<char>(in), {})).second)
            << "the same picture as an earlier shot";
    }
    // Both legs' screenshots on one sheet beside them: four cells of 400 points to a row.
    EXPECT_NE(run.err.find("contact sheet of every screen in " + (dir / "shots/contact-sheet.png")),
              std::string::npos)
        << run.err;
    const Picture sheet = readPng(dir / "shots/contact-sheet.png");
    EXPECT_EQ(sheet.width, 12 + 4 * (400 + 12));
    EXPECT_GT(sheet.colours, 1000u);
}

TEST(Program, StoredSettingsAreSetBeforeLaunchAndKept) {
    TempDir dir;
    const std::string settings = dir.write("settings.kvs", ke::SettingsStore::serialise({}));
    const std::string menu = dir.write("menu.ks", "wait 15\nexpect presenting .... [101]\n");
    // Music off from the first run on: the menu never starts its music, in this run or the next.
    const ProgramRun set = runKestrine({"--headless", "--no-jvm", "--settings", settings, "--set",
                                        "IS_MUSIC_ENABLE=false", "--script", menu},
                                       dir);
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.out.find("audio music "), std::string::npos) << set.out;
    const ProgramRun next =
        runKestrine({"--headless", "--no-jvm", "--settings", settings, "--script", menu}, dir);
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out.find("audio music "), std::string::npos) << next.out;
    // Without the file the game starts from its defaults, music on.
    const ProgramRun fresh = runKestrine({"--headless", "--no-jvm", "--script", menu}, dir);
    EXPECT_NE(fresh.out.find("audio music sound/bg.mp3"), std::string::npos) << fresh.out;
}

TEST(Program, TheHostsLinesJoinTheTranscriptInOrderOnce) {
#ifndef KE_HOST_JAR_BUILT
    GTEST_SKIP() << "this build has no Java host jar";
#endif
    TempDir dir;
    const std::string script = dir.write("settings.ks", "wait 15\ntap-node #103\nwait 0.3\n");
    const ProgramRun run = runKestrine({"--headless", "--seed", "3", "--script", script}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    // Stamped with the time, said once, and after the click that caused it.
    EXPECT_EQ(count(lines, std::regex(R"(0\.000 host hideBannerAd)")), 1) << run.out;
    EXPECT_EQ(count(lines, std::regex(R"(\d+\.\d{3} host analytics MAIN SETTING "" 0)")), 1) << run.out;
    EXPECT_EQ(count(lines, std::regex(R"(host .*)")), 0) << "no host line without its time";
    const int click = find(lines, "audio effect sound/sound01.mp3");
    EXPECT_GT(find(lines, "host analytics MAIN SETTING", click), click) << run.out;
}

// The chooser hides its banner as the game ends under it: that call is the game's as much as any.
TEST(Program, TheHostCallsMadeAsTheGameEndsAreInTheTranscript) {
#ifndef KE_HOST_JAR_BUILT
    GTEST_SKIP() << "this build has no Java host jar";
#endif
    TempDir dir;
    const std::string script = dir.write("chooser.ks",
                                         "wait 15\ntap-node node_arena/#102\nwait 2\n"
                                         "expect presenting .... [103]\n");
    const ProgramRun run = runKestrine({"--headless", "--seed", "3", "--script", script}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = linesOf(run.out);
    const int shown = find(lines, "host showBannerAd");
    ASSERT_GE(shown, 0) << run.out;
    EXPECT_GT(find(lines, "host hideBannerAd", shown), shown) << run.out;
}

// With the Java host on, every build (the sanitizer build too) ends the tour cleanly: the VM's own
// leaks are third-party ones, and nothing of the game's leaks.
TEST(Program, TheTourWithTheJavaHostEndsCleanly) {
#ifndef KE_HOST_JAR_BUILT
    GTEST_SKIP() << "this build has no Java host jar";
#endif
    TempDir dir;
    const ProgramRun run = runKestrine({"--headless", "--autoplay", "--seed", "4", "--shots", dir / "shots"},
                                       dir, {"ASAN_OPTIONS=", "LSAN_OPTIONS="});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("host showBannerAd"), std::string::npos) << "the host was on";
}

#ifdef KE_SANITIZER_PROBE
// A sanitizer finding has an exit status of its own, never the 1 of a failed expectation.
TEST(Program, ASanitizerFindingIsToldApartFromAFailedExpectation) {
    TempDir dir;
    const std::vector<std::string> own{"ASAN_OPTIONS=", "LSAN_OPTIONS=", "UBSAN_OPTIONS="};
    const struct {
        const char* what;
        int status;
        const char* says;
    } cases[] = {{"leak", 3, "LeakSanitizer"}, {"overrun", 3, "heap-buffer-overflow"}, {"fail", 1, ""}};
    for (const auto& c : cases) {
        const ProgramRun run = desktop_test::runCommand({KE_SANITIZER_PROBE, c.what}, dir, own);
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.what << ": " << run.err;
    }
}
#endif

TEST(Program, ADisplayThatCannotBeReachedGivesTheHeadlessTourUnlessAWindowWasAsked) {
    TempDir dir;
    // A display named but not there: SDL would settle for a driver that shows nothing.
    const std::vector<std::string> unreachable =
        videoEnvironment(dir, {"DISPLAY=:7391", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
    const ProgramRun fallen =
        runKestrine({"--no-jvm", "--seed", "1", "--shots", dir / "shots"}, dir, unreachable);
    EXPECT_EQ(fallen.status, 0) << fallen.err;
    EXPECT_NE(fallen.err.find("playing the headless tour instead"), std::string::npos) << fallen.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "shots/03-menu.png"));

    const ProgramRun asked = runKestrine({"--window", "--no-jvm", "--seconds", "1"}, dir, unreachable);
    EXPECT_EQ(asked.status, 1) << asked.err;
    EXPECT_NE(asked.err.find("no display can be reached"), std::string::npos) << asked.err;
}

TEST(Program, PlaysInAWindowUnderXvfb) {
    if (runCommand({"sh", "-c", "command -v xvfb-run"}, TempDir()).status != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    TempDir dir;
    const ProgramRun run =
        runCommand({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", KE_KESTRINE, "--window", "--no-jvm",
                    "--seed", "1", "--seconds", "2", "--shots", dir / "shots"},
                   dir, videoEnvironment(dir));
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("0.000 log D/main: kestrine_entry"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("shot " + (dir / "shots") + "/window.png"), std::string::npos) << run.out;
    IMG_Init(IMG_INIT_PNG);
    const Picture window = readPng(dir / "shots/window.png");
    IMG_Quit();
    EXPECT_EQ(window.width, 1024);
    EXPECT_EQ(window.height, 768);
    EXPECT_GT(window.colours, 1u);
}

// With the renderer SDL picks itself (Mesa's software GL under Xvfb), a clean window run ends 0:
// on the sanitizer build the leak check at exit still finds the GL driver's memory held by the
// driver, which stays loaded, instead of lost with a library that has gone.
TEST(Program, AWindowDrawnWithGlEndsCleanly) {
    if (runCommand({"sh", "-c", "command -v xvfb-run"}, TempDir()).status != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    TempDir dir;
    const ProgramRun run = runCommand({"xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", KE_KESTRINE,
                                       "--window", "--no-jvm", "--seed", "1", "--seconds", "2"},
                                      dir, {"SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=", "LSAN_OPTIONS="});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_NE(run.out.find("0.000 log D/main: kestrine_entry"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace desktop
