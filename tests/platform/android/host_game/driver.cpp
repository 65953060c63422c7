// Starts the real Java VM with the host jar and makes the game's requests for one scenario, so a
// test can read what the host printed. Engine log lines go to standard error; standard output
// carries only the host's lines.
//
//   host_game_driver JAR SETTINGS_FOLDER contract|play
//
// Exit status: 0 done, 2 bad arguments, 77 no Java VM on this machine.
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/services/java_bridge.h"
#include "engine/services/settings_store.h"
#include "engine/testing/harness.h"
#include "game/services/TovikManager.h"
#include "game/shell/GamePresenter.h"
#include "platform/android/entry.h"
#include "platform/jvm/java_vm.h"

namespace {

constexpr int kNoVM = 77;

// Every request of the host contract, in a fixed order.
void contract() {
    TovikManager& game = *TovikManager::getInstance();
    game.openRate();
    game.showBannerAd();
    game.hideBannerAd();
    game.showNativeAd();
    game.hideNativeAd();
    game.showInsertAd();
    game.openAppStore();
    game.openURL("https://example.org/store?id=kestrine");
    game.openURL1();
    game.analytics("MAIN", "SETTING", "", 0);
    game.analytics("ASSEMBLE", "ASSEMBLESTEP", "assemble/step_01.xml", 1);
    game.analytics("SCOREBOARD", "grp.kestrine.one", "ENTER", -7);
    game.analytics("ASSEMBLE", "ASSEMBLEBEGIN", "Zielfernrohr \xc3\xbc \xf0\x9f\x8e\xaf", 0);
    game.reportScore(1234, "grp.kestrine.one");
}

// The game started the way the Android start-up starts it (the entry hook, then launch), and
// played from the menu: settings and back, more, battle, equip, then the badge on a menu built
// after the assembly was completed.
bool play(ke::testing::Harness& harness) {
    kestrine_entry(jvm::getJavaEnv());
    ke::Application* application = ke::Application::getInstance();
    if (!application) {
        std::fprintf(stderr, "driver: the entry hook made no application\n");
        return false;
    }
    ke::SurfaceAttributes surface;
    application->configureSurface(surface);
    application->onLaunched();
    harness.seconds(10.0);  // logo, loading, the menu's entrance
    application->onEnterBackground();
    harness.seconds(1.0);
    application->onEnterForeground();

    const ke::Size visible = ke::Director::get().getVisibleSize();
    const auto tap = [&](const char* selector) {
        if (!harness.tapNode(selector)) {
            std::fprintf(stderr, "driver: nothing to tap at %s\n", selector);
            return false;
        }
        harness.seconds(3.0);  // the tap's report, any leaving animation
        return true;
    };
    const auto freshMenu = [&] {
        GamePresenter::getInstance()->switchScene(SceneId::kMainMenuFromAssembly);
        harness.seconds(3.0);
    };
    if (!tap("node_setting/#103")) {
        return false;
    }
    harness.tap({25, visible.height - 35});  // the overlay's back button, at its top-left corner
    harness.seconds(3.0);
    if (!tap("node_more/#104") || !tap("node_arena/#102")) {
        return false;
    }
    freshMenu();
    if (!tap("node_start/#101")) {
        return false;
    }
    TovikManager::getInstance()->setBoolForKey("IS_ASSEMBLE_COMPLETED", true);
    freshMenu();
    harness.tap({visible.width / 2, visible.height / 5});  // the promotion badge
    harness.seconds(1.0);
    delete application;
    return true;
}

}  // namespace

// The VM keeps its own memory until the process ends; it is not a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libjvm.so\n";
}

namespace {

int runScenario(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s JAR SETTINGS_FOLDER contract|play\n", argv[0]);
        return 2;
    }
    if (!jvm::startEmbeddedVM({argv[1]})) {
        return kNoVM;
    }
    ke::SettingsStore::get().open(std::string(argv[2]) + "/settings.kvs");
    const std::string scenario = argv[3];
    if (scenario == "contract") {
        contract();
        return 0;
    }
    if (scenario == "play") {
        ke::testing::Harness harness;
        const bool played = play(harness);
        for (const std::string& line : harness.log().lines()) {
            std::fprintf(stderr, "%s\n", line.c_str());
        }
        return played ? 0 : 1;
    }
    std::fprintf(stderr, "driver: unknown scenario %s\n", scenario.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int status = runScenario(argc, argv);
    // The VM's threads run until the process ends and the leak checker's exit-time scan cannot
    // stop them: leave without the exit-time checks (the game's own memory is leak-checked by the
    // game tests, which run without a VM).
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(status);
}
