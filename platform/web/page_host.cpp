/*
 * Passes the game's static Java calls on to the page and keeps the lines that come back until they
 * are taken. link() gives the session two functions, one that installs the single PageHost in the
 * bridge and one that drains it; in between, callStaticVoid adds a line for each call the page
 * accepts.
 */
#include "platform/web/page_host.h"

#include "platform/web/page.h"

namespace web {
namespace {

// The one host activity the game calls, as it is named on the phone.
constexpr std::string_view kHostClass = "com/tovikgames/brasketh/quarlton/AppActivity";

}  // namespace

PageHost& PageHost::get() {
    static PageHost host;
    return host;
}

desktop::HostLink PageHost::link() {
    return {[] {
                ke::JavaBridge::get().setHost(&get());
                return true;
            },
            [] { return get().takeLines(); }};
}

ke::JavaHost::Outcome PageHost::callStaticVoid(std::string_view classPath, std::string_view method,
                                               std::string_view /*signature*/,
                                               std::span<const ke::JavaArg> args) {
    Outcome outcome;
    if (classPath != kHostClass) {
        outcome.fault = "the page has no host class " + std::string(classPath);
        return outcome;
    }
    // A text, a number and a text become kinds "sis", two entries in texts and one in numbers.
    // Both lists must keep the order of the arguments, since kinds is all that interleaves them
    // again.
    std::string kinds;
    std::vector<std::string> texts;
    std::vector<int32_t> numbers;
    for (const ke::JavaArg& arg : args) {
        if (arg.isText()) {
            kinds += 's';
            texts.emplace_back(arg.getText());
        } else {
            kinds += 'i';
            numbers.push_back(arg.getNumber());
        }
    }
    std::string line;
    if (!askHost(std::string(method), kinds, texts, numbers, &line)) {
        outcome.fault = "host.js has no method " + std::string(method);
        return outcome;
    }
    lines_.push_back(std::move(line));
    outcome.called = true;
    return outcome;
}

// The swap leaves lines_ empty, so no line is handed out twice.
std::vector<std::string> PageHost::takeLines() {
    std::vector<std::string> lines;
    lines.swap(lines_);
    return lines;
}

}  // namespace web
