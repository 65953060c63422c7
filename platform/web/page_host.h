#pragma once
// The host activity in a browser: every request the game makes of the phone's host goes to the
// page's host.js, which logs it and shows it; the line it wrote joins the transcript.
#include <string>
#include <vector>

#include "engine/services/java_bridge.h"
#include "platform/desktop/session.h"

namespace web {

class PageHost : public ke::JavaHost {
  public:
    static PageHost& get();
    // The session's link to it: starting it installs it in the engine's bridge.
    static desktop::HostLink link();

    Outcome callStaticVoid(std::string_view classPath, std::string_view method, std::string_view signature,
                           std::span<const ke::JavaArg> args) override;
    // What host.js wrote since the last call, one entry a line.
    std::vector<std::string> takeLines();

  private:
    PageHost() = default;
    std::vector<std::string> lines_;
};

}  // namespace web
