// The game in a browser page. Two ways to run, chosen by the page's address:
//   index.html                          the game to play: the canvas fills the page, touches and the
//                                       mouse play it, the settings are kept in IndexedDB;
//   index.html?script=tour.ks&seed=7    one of the desktop runner's scripts played on the virtual
//                                       clock, its transcript written to the console line by line.
// The page hands its address over as the desktop runner's own options (--script NAME --seed N).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "engine/core/app_driver.h"
#include "engine/core/director.h"
#include "engine/testing/harness.h"
#include "engine/ui/widgets.h"
#include "platform/desktop/options.h"
#include "platform/desktop/player.h"
#include "platform/desktop/script.h"
#include "platform/desktop/session.h"
#include "platform/desktop/transcript.h"
#include "platform/sdl/memory_frame.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/window.h"
#include "platform/web/page.h"
#include "platform/web/page_host.h"

namespace web {
namespace {

// Where the page's file system holds what the build packed, and what the player keeps.
constexpr const char* kPackRoot = "/";
constexpr const char* kScripts = "/scripts/";
constexpr const char* kSettings = "/kestrine/settings.kvs";
// After a stall (a tab in the background, a slow phone) the frames carry on from now instead of
// racing to catch up.
constexpr double kMaxLagMs = 250;
constexpr int kMaxFramesPerTick = 4;
// Faster than this, a browser frame would not keep up with the game's.
constexpr int kMaxSpeed = 20;

// A script named in the page's address is one the build packed: a bare file name, never a path.
bool isPackedScriptName(const std::string& name) {
    if (name.empty() || name.front() == '.') {
        return false;
    }
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// A script's screenshots, drawn as the desktop draws them headless (SDL's software renderer on a
// frame in memory) and handed to the page, which keeps each as a PNG under its name.
class PageCamera : public desktop::Camera {
  public:
    static std::unique_ptr<PageCamera> create(const ke::Size& size, std::string* fault) {
        auto frame = sdl::MemoryFrame::create(size, fault);
        if (!frame) {
            return nullptr;
        }
        return std::unique_ptr<PageCamera>(new PageCamera(std::move(frame)));
    }

    bool shoot(const std::string& path, std::string* /*fault*/) override {
        frame_->draw();
        // Rows are handed over without the padding a surface may have at the end of each.
        const SDL_Surface* surface = frame_->getSurface();
        const int width = surface->w, height = surface->h;
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
            std::copy(row, row + static_cast<size_t>(width) * 4,
                      pixels.data() + static_cast<size_t>(y) * width * 4);
        }
        keepShot(path, pixels.data(), width, height);
        return true;
    }

  private:
    explicit PageCamera(std::unique_ptr<sdl::MemoryFrame> frame) : frame_(std::move(frame)) {}
    std::unique_ptr<sdl::MemoryFrame> frame_;
};

// The settings a launch starts from, as the desktop runner sets them: a script's own set lines
// first, then the command line's.
void addSets(desktop::SessionConfig& config, const desktop::Options& options, const desktop::Script* script) {
    if (script) {
        for (const auto& [key, text] : script->sets) {
            config.sets.emplace_back(key, desktop::settingValue(text));
        }
    }
    config.sets.insert(config.sets.end(), options.sets.begin(), options.sets.end());
}

// Plays the named packed script headless, as `kestrine --headless --script` does; the page is told
// how it ended.
void playScript(const desktop::Options& options) {
    const std::string name = options.script;
    if (!isPackedScriptName(name)) {
        finishScript(2, "script '" + name + "': not the name of a script this page has");
        return;
    }
    std::string text;
    if (ke::readWholeFile(kScripts + name, text) != 0) {
        finishScript(2, "script " + name + ": this page has no such script");
        return;
    }
    desktop::ParsedScript parsed = desktop::parseScript(text, name);
    if (!parsed.script) {
        finishScript(2, name + ":" + std::to_string(parsed.error.line) + ": " + parsed.error.message);
        return;
    }
    desktop::SessionConfig config;
    config.res = options.res;
    config.frameSize = options.frameSize;
    config.startTime =
        options.seed.value_or(parsed.script->seed.value_or(static_cast<double>(std::time(nullptr))));
    config.host = PageHost::link();
    addSets(config, options, &*parsed.script);
    desktop::Transcript transcript(stdout);
    // The harness's virtual clock, made first: it hands the session a fresh engine and goes after it.
    ke::testing::Harness harness;
    std::unique_ptr<desktop::Session> session = std::make_unique<desktop::Session>(config, transcript);
    if (!session->launch()) {
        finishScript(1, "the game did not start");
        return;
    }
    std::string fault;
    std::unique_ptr<PageCamera> camera = PageCamera::create(ke::Director::get().getFrameSize(), &fault);
    if (!camera) {
        finishScript(1, "cannot make a frame for screenshots: " + fault);
        return;
    }
    desktop::ScriptPlayer player(harness, transcript, camera.get(), options.shots);
    const desktop::PlayOutcome outcome = player.play(*parsed.script);
    std::fflush(stdout);
    camera.reset();
    session.reset();
    finishScript(outcome.status, outcome.message);
}

// The game to play in the page, one browser frame at a time.
class PageGame {
  public:
    // speed: game frames per frame interval (1 plays in real time; the browser tests play the long
    // games faster, each frame still one frame interval of the game's time).
    explicit PageGame(int speed) : speed_(speed) {}

    double elapsed() const { return session_->elapsed(); }

    bool start(const desktop::Options& options) {
        desktop::SessionConfig config;
        config.res = options.res;
        config.settings = kSettings;
        config.frameSize = pageSize();
        config.startTime = static_cast<double>(std::time(nullptr));
        config.window = true;
        config.sound = true;
        config.host = PageHost::link();
        addSets(config, options, nullptr);
        session_ = std::make_unique<desktop::Session>(config, transcript_);
        if (!session_->launch()) {
            return false;
        }
        view_ = dynamic_cast<sdl::WindowView*>(ke::Director::get().getView());
        if (!view_) {
            ke::log("web: the game has no canvas to draw in");
            return false;
        }
        input_ = std::make_unique<sdl::WindowInput>(driver_, view_->getWindow());
        renderer_ = std::make_unique<sdl::SdlRenderer>(view_->getRenderer());
        emscripten_set_visibilitychange_callback(this, false, &PageGame::onVisibility);
        // A store set aside on launch, or made afresh, is kept from the first frame on.
        persistSettings();
        nextMs_ = emscripten_get_now();
        return true;
    }

    void tick() {
        fitThePage();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            input_->handle(event);
        }
        const double now = emscripten_get_now();
        const double intervalMs =
            static_cast<double>(ke::Director::get().getAnimationInterval()) * 1000.0 / speed_;
        int frames = 0;
        while (nextMs_ <= now && frames < kMaxFramesPerTick * speed_) {
            driver_.stepFrame();
            nextMs_ += intervalMs;
            ++frames;
        }
        if (now - nextMs_ > kMaxLagMs) {
            nextMs_ = now;
        }
        if (frames > 0 && !input_->isBackground()) {
            ke::Director::get().render(*renderer_);
            SDL_RenderPresent(view_->getRenderer());
        }
        keepTheSettings();
    }

  private:
    // The canvas follows the page (a resized window, a phone turned): the frame takes the new size
    // and the game's fit policy lays the design on it again.
    void fitThePage() {
        const ke::Size page = pageSize();
        const ke::Size& frame = ke::Director::get().getFrameSize();
        if (page.width < 1 || page.height < 1 || (page.width == frame.width && page.height == frame.height)) {
            return;
        }
        SDL_SetWindowSize(view_->getWindow(), static_cast<int>(page.width), static_cast<int>(page.height));
        view_->setFrameSize(page);
        ke::Director::get().setFrameSize(page);
    }

    // Each write of the store makes a new file (written beside it, then moved over it): a file
    // that is not the one seen last goes out to IndexedDB.
    void keepTheSettings() {
        struct stat info;
        const bool there = ::stat(kSettings, &info) == 0;
        const ino_t seen = there ? info.st_ino : 0;
        if (seen != settingsFile_) {
            settingsFile_ = seen;
            persistSettings();
        }
    }

    // Leaving the tab is the phone's home button: the game goes to the background at once (the
    // browser sends no frames to a hidden tab), and its sound stops until it comes back.
    static EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* change, void* self) {
        auto* game = static_cast<PageGame*>(self);
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = change->hidden ? SDL_WINDOWEVENT_HIDDEN : SDL_WINDOWEVENT_SHOWN;
        const bool wasBackground = game->input_->isBackground();
        game->input_->handle(event);
        if (wasBackground == game->input_->isBackground()) {
            return false;
        }
        if (game->input_->isBackground()) {
            Mix_PauseMusic();
            Mix_Pause(-1);
            ke::log("web: the page is hidden: the game is in the background, its sound paused");
            persistSettings();
        } else {
            Mix_ResumeMusic();
            Mix_Resume(-1);
            ke::log("web: the page is shown again: the game is back, its sound resumed");
            game->nextMs_ = emscripten_get_now();
        }
        return false;
    }

    desktop::Transcript transcript_{stdout};
    std::unique_ptr<desktop::Session> session_;
    sdl::WindowView* view_ = nullptr;  // the session's, held by the director
    ke::AppDriver driver_;
    std::unique_ptr<sdl::WindowInput> input_;
    std::unique_ptr<sdl::SdlRenderer> renderer_;
    double nextMs_ = 0;
    ino_t settingsFile_ = 0;
    int speed_ = 1;
};

PageGame* gGame = nullptr;  // lives as long as the page

void tickTheGame() {
    gGame->tick();
}

// "--speed N" is the page's own option; the rest are the desktop runner's.
int takeSpeed(std::vector<std::string>& args) {
    int speed = 1;
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--speed") {
            speed = std::atoi(args[i + 1].c_str());
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    if (speed < 1 || speed > kMaxSpeed) {
        std::fprintf(stderr, "kestrine: --speed is a whole number from 1 to %d; playing in real time\n",
                     kMaxSpeed);
        speed = 1;
    }
    return speed;
}

int run(std::vector<std::string> args) {
    const int speed = takeSpeed(args);
    desktop::ParsedOptions parsed = desktop::parseOptions(args, false);
    if (!parsed.options) {
        std::fprintf(stderr, "kestrine: the page's address: %s\n", parsed.error.c_str());
        finishScript(2, parsed.error);
        return 2;
    }
    const desktop::Options& options = *parsed.options;
    const bool scripted = !options.script.empty();
    if (SDL_Init(scripted ? 0 : SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "kestrine: SDL cannot start: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    // The pack sits at the root of the page's file system, where the game's search paths find it.
    ke::Files::get().setRoot(kPackRoot);
    if (scripted) {
        playScript(options);
        return 0;
    }
    // Frames come with the browser's; each steps the game as many frames as the time gone asks.
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    gGame = new PageGame(speed);
    if (!gGame->start(options)) {
        std::fprintf(stderr, "kestrine: the game did not start\n");
        return 1;
    }
    emscripten_set_main_loop(&tickTheGame, 0, false);
    return 0;
}

}  // namespace
}  // namespace web

// Where a node is on the page, for the browser tests to touch it as a player would: the centre of
// the first visible node the selector names (as scripts name them: "#103", "layer_setting/#100"),
// or of item `item` of that list view when item is not negative, in CSS pixels from the page's
// top-left corner as "x y" ("x y hidden" for an item scrolled out of its list's view); empty when
// there is no such node.
extern "C" EMSCRIPTEN_KEEPALIVE const char* kestrine_where(const char* selector, int item) {
    static std::string answer;
    answer.clear();
    if (!web::gGame || !selector) {
        return answer.c_str();
    }
    ke::Node* node = ke::testing::Harness::find(selector);
    bool hidden = false;
    if (item >= 0) {
        auto* list = dynamic_cast<ke::ListView*>(node);
        node = list && static_cast<size_t>(item) < list->getItemCount()
                   ? list->getItems()[static_cast<size_t>(item)]
                   : nullptr;
        hidden = node && !list->getWorldBox().containsPoint(ke::testing::Harness::centreOf(node));
    }
    if (!node) {
        return answer.c_str();
    }
    const ke::Director& director = ke::Director::get();
    const ke::Vec2 at = ke::testing::Harness::centreOf(node);
    const float scale = director.getContentScale();
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f%s", at.x * scale,
                  director.getFrameSize().height - at.y * scale, hidden ? " hidden" : "");
    answer = text;
    return answer.c_str();
}

// The game's own seconds since its launch (what the transcript is stamped with): the browser tests
// wait on the game's clock, not the page's.
extern "C" EMSCRIPTEN_KEEPALIVE double kestrine_time() {
    return web::gGame ? web::gGame->elapsed() : 0;
}

int main(int argc, char** argv) {
    return web::run(std::vector<std::string>(argv + 1, argv + argc));
}
