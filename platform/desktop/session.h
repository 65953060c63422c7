#pragma once
// One launch of the game on the desktop: a fresh engine, the resource pack, the stored settings,
// the audio backend, the Java host and the transcript wired up, then the game started through its
// entry (game/shell/GameEntry.h), the one the phone's hook calls. The window then drives it as a
// phone does, through the engine's AppDriver; a headless run plays it on the harness's virtual
// clock, made before the session.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/log.h"
#include "engine/base/value.h"
#include "engine/core/application.h"
#include "engine/services/java_bridge.h"
#include "platform/desktop/sound_check.h"
#include "platform/desktop/transcript.h"

namespace desktop {

// The stand-in for the phone's host activity: started with the session; after each call it took,
// the lines it printed about it join the transcript in their place. The desktop's is the Java host
// in an embedded VM, the browser's is the page's host.js.
struct HostLink {
    std::function<bool()> start;  // false: not up (it said why); host calls then do nothing
    std::function<std::vector<std::string>()> takeLines;
};

struct SessionConfig {
    std::string res;       // the resource pack folder; empty: the shipped one
    std::string settings;  // the stored-settings file; empty: in memory only
    std::vector<std::pair<std::string, ke::Value>> sets;
    std::optional<ke::Size> frameSize;  // empty: the size of the window the game asks for
    double startTime = 0;
    bool window = false;           // the game's window is a real one (else a memory frame)
    bool sound = false;            // play sound through the device when one opens (else only record it)
    std::optional<HostLink> host;  // empty: no host, every host call a logged no-op
};

class Session {
  public:
    Session(const SessionConfig& config, Transcript& transcript);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Creates the game's application through the entry hook and launches it. False when the
    // game reports it could not start.
    bool launch();

    // Virtual seconds since launch: what the transcript is stamped with.
    double elapsed() const;
    // Told of every host call the game makes, delivered or not (the monkey's invariants).
    void watchHostCalls(std::function<void(const ke::JavaCall&)> watcher) {
        hostWatcher_ = std::move(watcher);
    }

  private:
    std::unique_ptr<ke::Application> application_;  // made by launch(), gone with the session
    Transcript& transcript_;
    ke::LogSink previousSink_;  // a headless run's harness still sees every line
    double startTime_ = 0;
    std::function<void(const ke::JavaCall&)> hostWatcher_;
    SoundCheck soundCheck_;
};

}  // namespace desktop
