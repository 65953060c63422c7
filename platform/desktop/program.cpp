#include "platform/desktop/program.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "engine/base/files.h"
#include "engine/core/director.h"
#include "engine/services/settings_store.h"
#include "engine/testing/harness.h"
#include "game/services/TovikManager.h"
#include "platform/desktop/contact_sheet.h"
#include "platform/desktop/host.h"
#include "platform/desktop/monkey.h"
#include "platform/desktop/options.h"
#include "platform/desktop/player.h"
#include "platform/desktop/recorder.h"
#include "platform/desktop/screenshot.h"
#include "platform/desktop/script.h"
#include "platform/desktop/session.h"
#include "platform/desktop/transcript.h"
#include "platform/desktop/window_run.h"

#ifndef KE_HOST_JAR
#define KE_HOST_JAR ""
#endif

namespace desktop {
namespace {

constexpr int kFine = 0;
constexpr int kFailed = 1;
constexpr int kBadInput = 2;
// 3 is a sanitizer finding (sanitizer_defaults.cpp), 4 a hang (the monkey's watchdog).
constexpr const char* kWindowShot = "window.png";
constexpr const char* kContactSheet = "contact-sheet.png";
constexpr const char* kLabelFont = "fonts/lintsec_.ttf";
// Labels still read on a checkout whose game font has not been laid yet.
constexpr const char* kFallbackLabelFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

int complain(int status, const std::string& message) {
    std::fprintf(stderr, "kestrine: %s\n", message.c_str());
    return status;
}

bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (const char* value = std::getenv(name); value && *value) {
            return true;
        }
    }
    return false;
}

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Why path cannot be read as a plain file; empty when it can be tried. A device, a FIFO or a
// socket is refused by name: reading one could block for ever or never end.
std::string whyNotAFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? "no such file" : std::strerror(errno);
    }
    if (S_ISREG(info.st_mode)) {
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        return "a folder, not a file";
    }
    if (S_ISFIFO(info.st_mode)) {
        return "a FIFO, not a file";
    }
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) {
        return "a device, not a file";
    }
    if (S_ISSOCK(info.st_mode)) {
        return "a socket, not a file";
    }
    return "not a plain file";
}

// The whole file, or why not.
std::string readWhole(const std::string& path, std::string* text) {
    if (std::string why = whyNotAFile(path); !why.empty()) {
        return why;
    }
    const int error = ke::readWholeFile(path, *text);
    return error == 0 ? std::string() : std::strerror(error);
}

// A pack is searched in its folder, then its ui/ folder, as the game's search paths are.
bool holdsTheGame(const std::string& res) {
    const std::filesystem::path folder(res);
    for (const std::filesystem::path& candidate :
         {folder / kGameConfigFile, folder / "ui" / kGameConfigFile}) {
        if (whyNotAFile(candidate.string()).empty()) {
            return true;
        }
    }
    return false;
}

// Makes the screenshot folder now, so that a folder that cannot hold them is bad input before the
// game plays rather than a failure at its first shot; why not, or empty.
std::string whyNoShotsFolder(const std::string& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!isFolder(folder)) {
        return error ? error.message() : "not a folder";
    }
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        return std::strerror(errno);
    }
    return {};
}

bool hasShots(const Script& script) {
    for (const Command& command : script.commands) {
        if (command.kind == Command::Kind::kShot) {
            return true;
        }
    }
    return false;
}

// SDL and its picture and font libraries for the length of the run.
class SdlLibraries {
  public:
    bool start(bool video, std::string* fault) {
        if (SDL_Init(video ? SDL_INIT_VIDEO | SDL_INIT_EVENTS : 0) != 0) {
            *fault = SDL_GetError();
            return false;
        }
        sdl_ = true;
        // Without a reachable display SDL settles for a driver that shows nothing; a window there
        // would run unseen for ever. Only a driver the user named is taken as it is.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if (video && driver && !(asked && *asked)) {
            for (const char* unseen : {"offscreen", "dummy", "evdev"}) {
                if (std::strcmp(driver, unseen) == 0) {
                    *fault =
                        std::string("no display can be reached (SDL found only its '") + driver + "' driver)";
                    return false;
                }
            }
        }
        if (TTF_Init() != 0) {
            *fault = TTF_GetError();
            return false;
        }
        ttf_ = true;
        return true;
    }
    ~SdlLibraries() { stop(); }
    void stop() {
        if (ttf_) {
            TTF_Quit();
        }
        if (sdl_) {
            SDL_Quit();
        }
        ttf_ = sdl_ = false;
    }

  private:
    bool sdl_ = false, ttf_ = false;
};

// Plays script (none: --seconds or nothing) on the launched session; shots written are added to
// outcome.shots. The camera is made for the first leg with shots and kept for the next ones of
// the same frame size, so that a picture the legs share is decoded once in the run.
PlayOutcome playHeadless(ke::testing::Harness& harness, Transcript& transcript, const Options& options,
                         const Script* script, std::unique_ptr<ScreenCamera>& kept, ContactSheet* sheet) {
    if (!script) {
        harness.seconds(options.seconds.value_or(0));
        return {};
    }
    ScreenCamera* camera = nullptr;
    if (hasShots(*script)) {
        const ke::Size frame = ke::Director::get().getFrameSize();
        if (!kept || kept->getSurface()->w != static_cast<int>(frame.width) ||
            kept->getSurface()->h != static_cast<int>(frame.height)) {
            std::string fault;
            kept.reset();
            kept = ScreenCamera::create(frame, &fault);
            if (!kept) {
                return {kFailed, "cannot make a frame for screenshots: " + fault, 0, {}};
            }
        }
        camera = kept.get();
        camera->keepShotsOn(sheet);
    }
    ScriptPlayer player(harness, transcript, camera, options.shots);
    PlayOutcome outcome = player.play(*script);
    // The shots are written while the game plays on: a picture that could not be written fails
    // the run once they all are.
    const std::vector<std::string> unwritten = camera ? camera->finishShots() : std::vector<std::string>{};
    if (!unwritten.empty() && outcome.status == 0) {
        outcome.status = kFailed;
        outcome.message = "shot: " + unwritten.front();
    }
    return outcome;
}

std::filesystem::path shownPath(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

void tellWhereTheShotsWent(int shots, const std::string& folder) {
    if (shots == 0) {
        return;
    }
    std::fprintf(stderr, "kestrine: %d screenshot%s in %s\n", shots, shots == 1 ? "" : "s",
                 shownPath(folder).c_str());
}

// Every screenshot of the run on one sheet in the same folder, labelled with its name.
void writeTheContactSheet(ContactSheet& shots, const std::string& folder) {
    std::string font = ke::Files::get().resolve(kLabelFont);
    if (font.empty()) {
        font = kFallbackLabelFont;
    }
    const std::filesystem::path sheet = std::filesystem::path(folder) / kContactSheet;
    std::string fault;
    if (!shots.write(font, sheet.string(), &fault)) {
        std::fprintf(stderr, "kestrine: no contact sheet: cannot write %s: %s\n", sheet.c_str(),
                     fault.c_str());
        return;
    }
    std::fprintf(stderr, "kestrine: contact sheet of every screen in %s\n", shownPath(sheet).c_str());
}

// The command line that plays the same game headless as this run, but for the script.
std::string replayCommand(const Options& options) {
    std::string command = "kestrine --headless";
    if (options.noJvm) {
        command += " --no-jvm";
    }
    if (!options.res.empty()) {
        command += " --res " + options.res;
    }
    if (options.frameSize) {
        command += " --frame-size " + std::to_string(static_cast<int>(options.frameSize->width)) + "x" +
                   std::to_string(static_cast<int>(options.frameSize->height));
    }
    return command;
}

// Where the monkey writes its play when no --record names a file: kept only when it finds something.
std::string scratchRecording(double seed) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error) {
        folder = ".";
    }
    char name[96];
    std::snprintf(name, sizeof name, "kestrine-monkey-%.0f-%ld.ks", seed, static_cast<long>(::getpid()));
    return (folder / name).string();
}

// A script and the settings stored before the launch that plays it.
struct Leg {
    std::optional<Script> script;  // empty: nothing scripted
    std::vector<std::pair<std::string, ke::Value>> sets;
};

}  // namespace

std::vector<TourLeg> tourLegs() {
    return {{"tour.ks", kTourScript, {}},
            {"tour_badge.ks", kBadgeTourScript, {{"IS_ASSEMBLE_COMPLETED", ke::Value(true)}}}};
}

namespace {

// The command line read and checked: the options, or the exit status to leave with at once.
std::optional<int> readOptions(const std::vector<std::string>& args, Options& options) {
    ParsedOptions parsed = parseOptions(args, hasDisplay());
    if (!parsed.options) {
        return complain(kBadInput, parsed.error);
    }
    options = std::move(*parsed.options);
    if (options.help) {
        std::fputs(kUsage, stdout);
        return kFine;
    }
    if (!options.res.empty() && !isFolder(options.res)) {
        return complain(kBadInput, "--res " + options.res + ": no such resource pack folder");
    }
    if (!options.res.empty() && !holdsTheGame(options.res)) {
        return complain(kBadInput, "--res " + options.res + ": not a resource pack: " + kGameConfigFile +
                                       " is missing from it");
    }
    if (!options.settings.empty()) {
        if (std::string why = whyNotAFile(options.settings); !why.empty()) {
            return complain(
                kBadInput, "--settings " + options.settings + ": cannot use it as the settings file: " + why);
        }
    }
    return std::nullopt;
}

// The launches to play: the tour's legs, the one script, or a single launch with nothing scripted.
// An exit status when a script cannot be read or parsed.
std::optional<int> readLegs(const Options& options, std::vector<Leg>& legs) {
    std::string badScript;
    const auto addLeg = [&](std::string_view text, const std::string& source,
                            std::vector<std::pair<std::string, ke::Value>> sets) {
        ParsedScript parsed = parseScript(text, source);
        if (!parsed.script) {
            badScript = source + ":" + std::to_string(parsed.error.line) + ": " + parsed.error.message;
            return false;
        }
        legs.push_back({std::move(parsed.script), std::move(sets)});
        return true;
    };
    if (options.autoplay) {
        for (TourLeg& leg : tourLegs()) {
            if (!addLeg(leg.script, leg.source, std::move(leg.sets))) {
                return complain(kBadInput, badScript);
            }
        }
    } else if (!options.script.empty()) {
        std::string text;
        if (std::string why = readWhole(options.script, &text); !why.empty()) {
            return complain(kBadInput, "--script " + options.script + ": cannot read it: " + why);
        }
        if (!addLeg(text, options.script, {})) {
            return complain(kBadInput, badScript);
        }
    } else {
        legs.emplace_back();
    }
    return std::nullopt;
}

// The virtual time every leg's clock starts from: the seed; else the start time a recording was
// made with, so that it replays on its own; else the wall clock, said on standard error so that
// the run can be played again.
double startTimeOf(const Options& options, const std::vector<Leg>& legs) {
    const std::optional<double> scriptSeed =
        legs.size() == 1 && legs.front().script ? legs.front().script->seed : std::nullopt;
    if (options.seed) {
        return *options.seed;
    }
    if (scriptSeed) {
        return *scriptSeed;
    }
    const double startTime = static_cast<double>(std::time(nullptr));
    std::fprintf(stderr, "kestrine: start time %.0f (--seed %.0f plays this run again)\n", startTime,
                 startTime);
    return startTime;
}

SessionConfig sessionConfigOf(const Options& options, bool window, double startTime) {
    SessionConfig config;
    config.res = options.res;
    // A window is the player's own game: their switches and progress are kept where the game keeps
    // them. A headless run keeps nothing unless told where.
    config.settings = !options.settings.empty() ? options.settings
                      : window                  ? ke::SettingsStore::defaultPath()
                                                : std::string();
    config.frameSize = options.frameSize;
    config.startTime = startTime;
    config.window = window;
    config.sound = window;
    if (!options.noJvm) {
        config.host = HostLink{[] { return HostConsole::start(KE_HOST_JAR); }, &HostConsole::takeLines};
    }
    return config;
}

// What the legs played so far leave for the end of the run.
struct RunTally {
    PlayOutcome played;                    // the last headless leg's, with every leg's screenshots counted
    ContactSheet sheet;                    // every headless leg's screenshots, in order, for --autoplay
    std::unique_ptr<ScreenCamera> camera;  // the headless legs', kept from one to the next
};

// One launch of the game, played in its window, by the monkey or headless; the leg's exit status.
int playLeg(const Leg& leg, const Options& options, SessionConfig config, RunTally& tally) {
    const double startTime = config.startTime;
    config.sets.clear();
    if (leg.script) {
        for (const auto& [key, text] : leg.script->sets) {
            config.sets.emplace_back(key, settingValue(text));
        }
    }
    config.sets.insert(config.sets.end(), options.sets.begin(), options.sets.end());
    config.sets.insert(config.sets.end(), leg.sets.begin(), leg.sets.end());
    Transcript transcript(stdout);
    // The monkey plays for hours: its lines go out, they are not kept.
    transcript.setKeepLines((!options.script.empty() || options.autoplay) && !options.monkeyHours);
    // A headless run plays on the harness's virtual clock: made first, it hands the session a fresh
    // engine and goes after it. The window needs none: it drives the game as a phone does.
    std::optional<ke::testing::Harness> harness;
    if (!config.window) {
        harness.emplace();
    }
    Session session(config, transcript);
    // Opened before the launch: its header holds the settings the game starts from.
    std::unique_ptr<Recorder> recorder;
    if (!options.record.empty() || options.monkeyHours) {
        const std::string path = !options.record.empty() ? options.record : scratchRecording(startTime);
        std::string fault;
        recorder = Recorder::open(
            path, "recorded by kestrine; replay: " + replayCommand(options) + " --script " + path, startTime,
            &fault);
        if (!recorder) {
            return complain(kBadInput, "--record " + path + ": cannot write it: " + fault);
        }
    }
    if (!session.launch()) {
        return complain(kFailed, "the game did not start");
    }
    if (config.window) {
        WindowRun run;
        run.seconds = options.seconds;
        if (!options.shots.empty() && options.shotsGiven) {
            std::error_code error;
            std::filesystem::create_directories(options.shots, error);
            run.shotPath = (std::filesystem::path(options.shots) / kWindowShot).string();
        }
        run.recorder = recorder.get();
        const int status = runWindow(transcript, run);
        if (recorder) {
            std::fprintf(stderr, "kestrine: what you played is in %s (replay: %s --script %s)\n",
                         recorder->path().c_str(), replayCommand(options).c_str(), recorder->path().c_str());
        }
        return status;
    }
    if (options.monkeyHours) {
        MonkeyRun run;
        run.hours = *options.monkeyHours;
        run.seed = static_cast<uint64_t>(startTime);
        run.replay = replayCommand(options);
        run.keepRecording = !options.record.empty();
        return runMonkey(session, *harness, transcript, *recorder, run);
    }
    const int before = tally.played.shots;
    tally.played = playHeadless(*harness, transcript, options, leg.script ? &*leg.script : nullptr,
                                tally.camera, options.autoplay ? &tally.sheet : nullptr);
    tally.played.shots += before;
    return tally.played.status;
}

}  // namespace

int runProgram(const std::vector<std::string>& args) {
    Options options;
    if (std::optional<int> done = readOptions(args, options)) {
        return *done;
    }
    std::vector<Leg> legs;
    if (std::optional<int> bad = readLegs(options, legs)) {
        return *bad;
    }
    const bool shoots = std::any_of(legs.begin(), legs.end(),
                                    [](const Leg& leg) { return leg.script && hasShots(*leg.script); });
    if (shoots || (options.mode == Mode::kWindow && options.shotsGiven)) {
        if (std::string why = whyNoShotsFolder(options.shots); !why.empty()) {
            return complain(kBadInput,
                            "--shots " + options.shots + ": cannot write screenshots there: " + why);
        }
    }

    SdlLibraries sdl;
    std::string fault;
    if (!sdl.start(options.mode == Mode::kWindow, &fault)) {
        if (options.mode != Mode::kWindow || options.modeGiven) {
            return complain(kFailed, "SDL cannot start: " + fault);
        }
        // A display was named but cannot be reached: the tour shows the game all the same.
        std::fprintf(stderr, "kestrine: no window can open: %s; playing the headless tour instead\n",
                     fault.c_str());
        sdl.stop();
        std::vector<std::string> headless = args;
        headless.push_back("--headless");
        return runProgram(headless);
    }
    const bool window = options.mode == Mode::kWindow;
    if (window) {
        // A person is watching: each line as it happens.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
    }

    const SessionConfig config = sessionConfigOf(options, window, startTimeOf(options, legs));
    int status = kFine;
    RunTally tally;
    for (const Leg& leg : legs) {
        status = playLeg(leg, options, config, tally);
        if (status != kFine) {
            break;
        }
    }
    std::fflush(stdout);
    tally.camera.reset();  // its pictures go before the sheet is laid out
    tellWhereTheShotsWent(tally.played.shots, options.shots);
    if (options.autoplay && !tally.sheet.empty()) {
        writeTheContactSheet(tally.sheet, options.shots);
    }
    if (!tally.played.message.empty()) {
        complain(status, tally.played.message);
    }
    return status;
}

}  // namespace desktop
