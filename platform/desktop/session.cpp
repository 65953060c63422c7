#include "platform/desktop/session.h"

#include "engine/base/files.h"
#include "engine/base/ref.h"
#include "engine/core/application.h"
#include "engine/core/director.h"
#include "engine/services/audio.h"
#include "engine/services/java_bridge.h"
#include "engine/services/settings_store.h"
#include "game/services/TovikManager.h"
#include "game/shell/GameEntry.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/window.h"

namespace desktop {
namespace {

// The window factory is a plain function: what it should make is left here for it.
struct ViewRequest {
    bool window = false;
    std::optional<ke::Size> frameSize;
};
ViewRequest gViewRequest;

// A frame in memory with the window's title: what the game gets when it asks for a window headless.
class FrameView : public ke::View {
  public:
    static FrameView* create(const std::string& title, const ke::Size& size, float zoom) {
        auto* view = new FrameView();
        view->title_ = title;
        view->frameSize_ = size;
        view->zoom_ = zoom;
        view->autorelease();
        return view;
    }
};

ke::View* makeView(const std::string& title, const ke::Rect& rect, float zoom) {
    const ke::Size size = gViewRequest.frameSize.value_or(rect.size);
    if (gViewRequest.window) {
        return sdl::WindowView::create(title, size);
    }
    return FrameView::create(title, size, zoom);
}

// The pack root the program started with, before any session pointed it elsewhere.
const std::string& shippedRoot() {
    static const std::string root = ke::Files::get().getRoot();
    return root;
}

void applySetting(ke::SettingsStore& store, const std::string& key, const ke::Value& value) {
    switch (value.getType()) {
        case ke::Value::Type::kBool:
            store.setBool(key, value.asBool());
            break;
        case ke::Value::Type::kInt:
            store.setInt(key, value.asInt());
            break;
        default:
            store.setString(key, value.asString());
            break;
    }
}

}  // namespace

Session::Session(const SessionConfig& config, Transcript& transcript)
    : transcript_(transcript), startTime_(config.startTime) {
    // Every engine log line joins the transcript, and goes on to the sink that was there before
    // (a headless run's harness) if there was one; never to stderr.
    previousSink_ = ke::setLogSink([this](std::string_view line) {
        transcript_.add("log", line);
        if (previousSink_) {
            previousSink_(line);
        }
    });
    transcript_.setClock([this] { return elapsed(); });

    ke::Director& director = ke::Director::get();
    director.reset();
    director.setStartTime(config.startTime);
    gViewRequest = {config.window, config.frameSize};
    ke::View::setWindowFactory(&makeView);

    // A pack given on the command line stands where the shipped res/ stands: its own folder
    // first, its ui/ folder after it.
    ke::Files& files = ke::Files::get();
    const std::string& shipped = shippedRoot();
    if (config.res.empty()) {
        files.setRoot(shipped);
        files.setSearchPaths({});
    } else {
        files.setRoot(config.res);
        files.setSearchPaths({"ui"});
    }

    ke::SettingsStore& store = ke::SettingsStore::get();
    store.close();
    if (!config.settings.empty()) {
        store.open(config.settings);  // a corrupt file is set aside and logged by the store
    }
    for (const auto& [key, value] : config.sets) {
        applySetting(store, key, value);
    }

    std::unique_ptr<ke::AudioBackend> device;
    if (config.sound) {
        std::string fault;
        if (auto mixer = sdl::MixerAudio::open(&fault)) {
            mixer->setObserver([this](const std::string& described) { transcript_.add("audio", described); });
            device = std::move(mixer);
        } else {
            ke::log("audio: no sound device (%s); sounds are written to the transcript only", fault.c_str());
        }
    }
    if (device) {
        ke::Audio::install(std::move(device));
    } else {
        ke::Audio::install(nullptr);
        // Nothing is heard: each sound asked for is looked at instead.
        ke::RecordingAudio::installed()->setObserver([this](const ke::RecordingAudio::Call& call) {
            transcript_.add("audio", call.describe());
            soundCheck_.check(call.path);
        });
    }

    std::function<std::vector<std::string>()> hostLines;
    if (config.host && config.host->start()) {
        hostLines = config.host->takeLines;
    }
    ke::JavaBridge::get().setObserver([this, hostLines = std::move(hostLines)](const ke::JavaCall& call) {
        if (hostLines && call.delivered) {
            for (const std::string& line : hostLines()) {
                transcript_.addLine(line);
            }
        }
        if (hostWatcher_) {
            hostWatcher_(call);
        }
    });
}

Session::~Session() {
    // Whoever watched the calls may be gone; the transcript is not, and the host's lines for the
    // calls the scenes make as they leave (the chooser hides its banner) still belong in it.
    hostWatcher_ = nullptr;
    // The scenes go first: the application, the window and the audio they use go after them.
    ke::Director::get().reset();
    application_.reset();
    ke::JavaBridge::get().setObserver(nullptr);
    ke::View::setWindowFactory(nullptr);
    ke::Audio::install(nullptr);
    ke::SettingsStore::get().close();
    transcript_.setClock(nullptr);
    ke::setLogSink(std::move(previousSink_));
    // What the last frame let go of goes now, not with the next session's first frame.
    ke::AutoreleasePool::get().drain();
}

bool Session::launch() {
    TovikManager::getInstance()->resetSession();
    // The phone's entry hook writes this line first; the desktop writes it too, so that a launch's
    // transcript reads as the phone's log does.
    ke::log("D/main: %s", "kestrine_entry");
    application_ = makeGameApplication();
    ke::Application* application = ke::Application::getInstance();
    if (!application) {
        ke::log("desktop: the game made no application");
        return false;
    }
    ke::SurfaceAttributes attributes;
    application->configureSurface(attributes);
    return application->onLaunched();
}

double Session::elapsed() const {
    return ke::Director::get().getTime() - startTime_;
}

}  // namespace desktop
