#pragma once
// The kestrine program's command line.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/value.h"

namespace desktop {

enum class Mode {
    kWindow,    // a real window, real-time frames, the mouse as the touch
    kHeadless,  // no display: the virtual clock as fast as it goes, screenshots in memory
};

struct Options {
    Mode mode = Mode::kHeadless;
    bool modeGiven = false;
    std::string res;       // the resource pack folder; empty: the shipped one
    std::string settings;  // the stored-settings file; empty: see the program's help
    std::vector<std::pair<std::string, ke::Value>> sets;  // in the order given
    std::optional<ke::Size> frameSize;
    std::optional<double> seed;
    bool noJvm = false;
    std::string script;
    bool autoplay = false;
    std::string shots = "shots";
    bool shotsGiven = false;  // a window writes its last frame there only when asked
    std::optional<double> seconds;
    std::string record;                 // where a window's or the monkey's play is written as a script
    std::optional<double> monkeyHours;  // monkey play for this many virtual hours
    bool help = false;
};

struct ParsedOptions {
    std::optional<Options> options;
    std::string error;  // why the command line cannot be used
};

// hasDisplay picks the mode when none is given and no script or tour asks for headless. Checks
// only what the command line itself says; whether files exist is the program's business.
ParsedOptions parseOptions(const std::vector<std::string>& args, bool hasDisplay);

// "true"/"false" as a boolean, a decimal integer as an int, anything else as text.
ke::Value settingValue(const std::string& text);

extern const char* const kUsage;

}  // namespace desktop
