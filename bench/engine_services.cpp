// The engine services on the paths the game takes: reading a catalogue property list, loading
// the stored settings at launch, and one host call once the Java VM is up.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/services/java_bridge.h"
#include "engine/services/plist.h"
#include "engine/services/settings_store.h"
#include "platform/jvm/java_vm.h"

namespace {

// A temporary folder for the run, removed when the program ends.
struct ScratchFolder {
    ScratchFolder() {
        // mkdtemp writes the chosen letters over the six X in this very buffer, so the pattern
        // must be a writable string of our own, not a literal. The pointer it returns is into the
        // same buffer, and path takes a copy before the pattern goes.
        std::string pattern = (std::filesystem::temp_directory_path() / "ke-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        // The overload with an error code does not throw for a file that cannot be removed; an
        // exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

std::string scratchFolder() {
    // Made on the first call and shared by every later one, so the benchmarks must keep to file
    // names of their own inside it.
    static const ScratchFolder folder;
    return folder.path;
}

// A catalogue of ten entries with the six keys of the chooser's list.
std::string catalogue() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<array>\n";
    // The numbers vary with the entry: type runs from 1 to 5 and check from -3 to 0. Entry 6, for
    // example, gets type 6 % 5 + 1 = 2 and check 6 % 4 - 3 = -1.
    for (int i = 0; i < 10; ++i) {
        xml += "  <dict>\n    <key>image</key><string>minigames/game_logo_" + std::to_string(i) +
               ".png</string>\n    <key>type</key><integer>" + std::to_string(i % 5 + 1) +
               "</integer>\n    <key>check</key><integer>" + std::to_string(i % 4 - 3) +
               "</integer>\n    <key>prompt</key><string>Play mini game " + std::to_string(i) +
               "</string>\n    <key>promote_url</key><string>https://example.com/app" + std::to_string(i) +
               "</string>\n    <key>tips</key><string>Tap the enemies, spare the hostages.</string>\n  "
               "</dict>\n";
    }
    return xml + "</array>\n</plist>\n";
}

void BM_ReadCatalogue(benchmark::State& state) {
    const std::string folder = scratchFolder();
    // An ofstream does not create folders, so they must exist before the file is written.
    std::filesystem::create_directories(folder + "/res/minigames");
    // The stream is a temporary: it is flushed and closed at the end of this statement, before the
    // first read.
    std::ofstream(folder + "/res/minigames/minigames.xml") << catalogue();
    ke::Files::get().setRoot(folder);
    ke::Files::get().setSearchPaths({"res", "res/ui"});
    for (auto _ : state) {
        ke::ValueVector entries = ke::readPlistVector("minigames/minigames.xml");
        benchmark::DoNotOptimize(entries);
        // SkipWithError does not leave the loop by itself, hence the break.
        if (entries.size() != 10) {
            state.SkipWithError("the catalogue did not read");
            break;
        }
    }
}
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMicrosecond);

void BM_OpenStoreOf100Keys(benchmark::State& state) {
    const std::string path = scratchFolder() + "/settings.kvs";
    ke::ValueMap values;
    for (int i = 0; i < 100; ++i) {
        // The number in each key keeps all 100 distinct, so emplace drops none and the size check
        // below can ask for exactly 100. The kinds are mixed: 34 booleans, 33 integers and 33
        // strings; i = 4 gives Tutorial_MG4 with the integer 28.
        const std::string key = i % 3 == 0 ? "minigames/game_logo_" + std::to_string(i) + ".png"
                                           : "Tutorial_MG" + std::to_string(i);
        values.emplace(key, i % 3 == 0 ? ke::Value(true) : i % 3 == 1 ? ke::Value(i * 7) : ke::Value("text"));
    }
    std::ofstream(path, std::ios::binary) << ke::SettingsStore::serialise(values);
    ke::SettingsStore& store = ke::SettingsStore::get();
    for (auto _ : state) {
        if (!store.open(path) || store.getAll().size() != 100) {
            state.SkipWithError("the store did not load");
            break;
        }
    }
    store.close();
}
BENCHMARK(BM_OpenStoreOf100Keys)->Unit(benchmark::kMicrosecond);

// For scale only: the cost of one durable write, which happens on a player's choice, never per frame.
void BM_DurableSet(benchmark::State& state) {
    ke::SettingsStore& store = ke::SettingsStore::get();
    store.open(scratchFolder() + "/durable.kvs");
    int counter = 0;
    for (auto _ : state) {
        // The counter goes up on every pass, so no write repeats the value before it.
        store.setInt("KEY_GAME_COUNTER", ++counter);
    }
    store.close();
}
BENCHMARK(BM_DurableSet)->Unit(benchmark::kMicrosecond);

// The host test's jar sits beside this program's build folder; a run elsewhere can name it.
std::string recorderJar() {
    // The variable wins whenever it is set, even to an empty text.
    if (const char* jar = std::getenv("KE_HOST_TEST_JAR")) {
        return jar;
    }
    std::error_code error;
    // Two parents up from the program: /b/bench/prog gives /b/tests/platform/jvm/ and the jar's
    // name. If the link cannot be read, self is empty and the result is a path relative to the
    // working folder.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path().parent_path() / "tests/platform/jvm/kestrine_host_test.jar").string();
}

bool vmUp(benchmark::State& state) {
    // Started once per process, and a failure is remembered as well: later calls neither start a
    // second VM nor try again, but each still marks its own state as skipped. The caller must
    // return on false.
    static const bool up = jvm::startEmbeddedVM({recorderJar()});
    if (!up) {
        state.SkipWithError("no Java VM");
    }
    return up;
}

void BM_HostCallWithoutArguments(benchmark::State& state) {
    if (!vmUp(state)) {
        return;
    }
    for (auto _ : state) {
        // A static method with no arguments and next to no work of its own, so the time is nearly
        // all the bridge's.
        ke::JavaBridge::get().callStaticVoid("java/lang/Thread", "onSpinWait", "()V");
    }
}
BENCHMARK(BM_HostCallWithoutArguments);

void BM_HostCallAnalytics(benchmark::State& state) {
    if (!vmUp(state)) {
        return;
    }
    const char* signature = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
    // An untimed trial call with the same signature: a missing class is reported here once, and
    // whatever only a first call has to do stays out of the loop. The arguments must follow the
    // signature, three strings and then an int.
    if (!ke::JavaBridge::get().callStaticVoid("kestrine/hosttest/Recorder", "sink", signature, "", "", "",
                                              0)) {
        state.SkipWithError("the recorder jar is not on the class path (set KE_HOST_TEST_JAR)");
        return;
    }
    for (auto _ : state) {
        ke::JavaBridge::get().callStaticVoid("kestrine/hosttest/Recorder", "sink", signature, "SCOREBOARD",
                                             "grp.mg1", "ENTER", 1200);
    }
}
BENCHMARK(BM_HostCallAnalytics);

}  // namespace
