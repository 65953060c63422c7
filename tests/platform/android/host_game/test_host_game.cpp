// What the Java host activity received, read from its own output in a child process; and the
// native entry hook, which hands the engine the game's application.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/core/application.h"
#include "game/shell/GameApplication.h"
#include "platform/android/entry.h"

using ::testing::ElementsAre;

namespace {

constexpr int kNoVM = 77;

struct DriverRun {
    int status = -1;
    std::vector<std::string> lines;  // the child's standard output, line by line
};

// Runs the driver with the host jar and a fresh settings folder; standard error is left alone so
// that a failing run shows the engine's log.
DriverRun runDriver(const std::string& scenario) {
    char pattern[] = "/tmp/kestrine-host-XXXXXX";
    const std::string folder = mkdtemp(pattern) ? pattern : "/tmp";
    DriverRun run;
    int out[2];
    if (pipe(out) != 0) {
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execl(KE_HOST_GAME_DRIVER, KE_HOST_GAME_DRIVER, KE_HOST_JAR, folder.c_str(), scenario.c_str(),
              nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        run.lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) {
        run.lines.push_back(text.substr(start) + " (no newline)");
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return run;
}

TEST(HostGame, EveryRequestArrivesWithItsExactArguments) {
    const DriverRun run = runDriver("contract");
    if (run.status == kNoVM) {
        GTEST_SKIP() << "no Java VM on this machine";
    }
    ASSERT_EQ(run.status, 0);
    EXPECT_THAT(
        run.lines,
        ElementsAre("host openRate", "host showBannerAd", "host hideBannerAd", "host showNativeAd",
                    "host hideNativeAd", "host showInsertAd", "host gotoDeveloper", "host gotoDeveloper",
                    "host gotoTovikProtal", "host analytics MAIN SETTING \"\" 0",
                    "host analytics ASSEMBLE ASSEMBLESTEP \"assemble/step_01.xml\" 1",
                    "host analytics SCOREBOARD grp.kestrine.one \"ENTER\" -7",
                    "host analytics ASSEMBLE ASSEMBLEBEGIN \"Zielfernrohr \xc3\xbc \xf0\x9f\x8e\xaf\" 0"));
}

TEST(HostGame, TheMenuReachesTheHostFromLaunchToTheBadge) {
    const DriverRun run = runDriver("play");
    if (run.status == kNoVM) {
        GTEST_SKIP() << "no Java VM on this machine";
    }
    ASSERT_EQ(run.status, 0);
    EXPECT_THAT(run.lines,
                ElementsAre("host hideBannerAd", "host analytics MAIN SETTING \"\" 0",
                            "host analytics MAIN MORE \"\" 0", "host gotoTovikProtal",
                            "host analytics MAIN BATTLE \"\" 0",
                            // The chooser shows its banner when it has entered and
                            // hides it when the player goes back to the menu.
                            "host showBannerAd", "host hideBannerAd", "host analytics MAIN EQUIP \"\" 0",
                            // Equip opens the workbench, whose preview the fresh menu
                            // cuts short; leaving it hides the banner.
                            "host analytics ASSEMBLE ASSEMBLEBEGIN \"assemble/assemble_preview.csb\" 0",
                            "host hideBannerAd", "host gotoTovikProtal"));
}

TEST(EntryHook, LogsItsNameAndHandsTheEngineTheGame) {
    ke::LogCapture log;
    kestrine_entry(nullptr);
    EXPECT_THAT(log.lines(), ElementsAre("D/main: kestrine_entry"));
    ke::Application* application = ke::Application::getInstance();
    ASSERT_NE(application, nullptr);
    EXPECT_NE(dynamic_cast<GameApplication*>(application), nullptr);
    delete application;
    EXPECT_EQ(ke::Application::getInstance(), nullptr);
}

}  // namespace
