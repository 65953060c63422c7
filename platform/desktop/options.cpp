/*
 * Turns the argument list into an Options value or a single error message. One left-to-right loop
 * reads each argument, takes a value from the following one where the option needs it, and returns
 * at the first thing it cannot use. Rules that involve several options wait until the loop is
 * done, so the order on the command line does not matter to them. The mode is settled before the
 * last two of those rules, because both depend on it.
 */
#include "platform/desktop/options.h"

#include "platform/desktop/script.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace desktop {
namespace {

// More monkey play than this (eleven years) is a typing slip.
constexpr double kMaxMonkeyHours = 100000;
// A frame wider or taller than this is a typing slip: no screen is, and a headless frame of it
// already takes 256 MB.
constexpr int kMaxFramePixels = 8192;

// Succeeds only if the number uses up the whole text: "12x" parses as 12 but stops at the x, so it
// is refused, as are empty text, a leading space and a leading plus sign. In the "12x" case out
// has already been written, so callers must go by the result.
bool parseWhole(std::string_view text, long long* out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits at the first x, so "1024x768" gives 1024 and 768, while "10x20x30" fails because "20x30"
// is not a whole number. out is written only on success.
bool parseFrameSize(const std::string& text, ke::Size* out) {
    const size_t x = text.find('x');
    long long width = 0, height = 0;
    if (x == std::string::npos || !parseWhole(std::string_view(text).substr(0, x), &width) ||
        !parseWhole(std::string_view(text).substr(x + 1), &height)) {
        return false;
    }
    // The bounds are checked while the sizes are still integers; every whole number up to the
    // limit then converts to float exactly.
    if (width <= 0 || height <= 0 || width > kMaxFramePixels || height > kMaxFramePixels) {
        return false;
    }
    *out = {static_cast<float>(width), static_cast<float>(height)};
    return true;
}

}  // namespace

// The limits in this text are typed by hand, whereas the error messages build theirs from the
// constants. A changed kMaxFramePixels has to be changed here too.
const char* const kUsage =
    "usage: kestrine [options]\n"
    "  --window              play in a window (the default where a display exists)\n"
    "  --headless            no window: the virtual clock, screenshots in memory (the default elsewhere)\n"
    "  --res DIR             the resource pack folder (default: the shipped res/)\n"
    "  --settings FILE       the stored-settings file to use (it must exist; default: the player's own\n"
    "                        in a window, in memory only headless)\n"
    "  --set KEY=VALUE       store a setting before launch: true/false, a whole number or text (repeatable)\n"
    "  --frame-size WxH      the frame in pixels, 1 to 8192 each way (default 1024x768)\n"
    "  --seed N              the engine's start time in seconds: the same N plays the same game\n"
    "  --no-jvm              do not start the Java host (host calls then do nothing)\n"
    "  --script FILE         headless: play the script, then exit\n"
    "  --autoplay            headless: the built-in tour of every screen, a screenshot of each\n"
    "  --shots DIR           where screenshots go (default: shots)\n"
    "  --seconds S           run S seconds (virtual headless, real in a window), 0 to 1000000, and exit\n"
    "  --monkey H            headless: H virtual hours of seeded random play, checking what must always\n"
    "                        hold; a failure names the script that replays it\n"
    "  --record FILE         write what the window's player or the monkey did as a script that replays\n"
    "                        the run headless (kestrine --headless --script FILE)\n"
    "  --help                this text\n"
    "exit status: 0 fine, 1 an expectation of the script (or of the monkey) failed, 2 bad input,\n"
    "  3 a sanitizer finding (sanitizer builds), 4 the monkey's play stood still (a hang)\n";

ke::Value settingValue(const std::string& text) {
    if (text == "true") {
        return ke::Value(true);
    }
    if (text == "false") {
        return ke::Value(false);
    }
    long long whole = 0;
    // The range test must precede the cast. 2147483647 becomes an int, while 2147483648 does not
    // fit and is kept as text; "007" becomes the int 7.
    if (parseWhole(text, &whole) && whole >= INT32_MIN && whole <= INT32_MAX) {
        return ke::Value(static_cast<int>(whole));
    }
    return ke::Value(text);
}

ParsedOptions parseOptions(const std::vector<std::string>& args, bool hasDisplay) {
    Options options;
    const auto fail = [](std::string message) { return ParsedOptions{std::nullopt, std::move(message)}; };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Stepping i here makes the loop skip the value on its next round. Whatever follows is
        // taken, even if it looks like an option: "--res --headless" names a folder called
        // --headless. With nothing left, out stays untouched, so messages quote an empty value.
        const auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            *out = args[++i];
            return true;
        };
        std::string text;
        if (arg == "--window" || arg == "--headless") {
            const Mode mode = arg == "--window" ? Mode::kWindow : Mode::kHeadless;
            // Repeating the same mode is accepted; only a contradiction fails.
            if (options.modeGiven && options.mode != mode) {
                return fail("--window and --headless exclude each other");
            }
            options.mode = mode;
            options.modeGiven = true;
        } else if (arg == "--no-jvm") {
            options.noJvm = true;
        } else if (arg == "--autoplay") {
            options.autoplay = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--res" || arg == "--settings" || arg == "--script" || arg == "--shots" ||
                   arg == "--record") {
            // An empty path is refused because an empty string in Options means the option was not
            // given.
            if (!value(&text) || text.empty()) {
                return fail(arg + " needs a path");
            }
            if (arg == "--res") {
                options.res = text;
            } else if (arg == "--settings") {
                options.settings = text;
            } else if (arg == "--script") {
                options.script = text;
            } else if (arg == "--record") {
                options.record = text;
            } else {
                options.shots = text;
                options.shotsGiven = true;
            }
        } else if (arg == "--set") {
            if (!value(&text)) {
                return fail("--set needs KEY=VALUE");
            }
            // Only the first equals sign splits, so "a=b=c" stores "b=c" under a. "a=" is accepted
            // and stores empty text, but "=b" has no key and fails.
            const size_t equals = text.find('=');
            if (equals == std::string::npos || equals == 0) {
                return fail("--set '" + text + "': expected KEY=VALUE with a key");
            }
            options.sets.emplace_back(text.substr(0, equals), settingValue(text.substr(equals + 1)));
        } else if (arg == "--frame-size") {
            ke::Size size;
            if (!value(&text) || !parseFrameSize(text, &size)) {
                return fail("--frame-size '" + text + "': expected WxH, whole pixels from 1 to " +
                            std::to_string(kMaxFramePixels) + " (e.g. 1024x768)");
            }
            options.frameSize = size;
        } else if (arg == "--seed") {
            double seed = 0;
            if (!value(&text) || !parseSeed(text, &seed)) {
                return fail("--seed '" + text + "': expected a whole number of seconds, 0 or more");
            }
            options.seed = seed;
        } else if (arg == "--seconds") {
            double seconds = 0;
            if (!value(&text) || !parseDecimal(text, &seconds) || seconds < 0 ||
                seconds > kMaxScriptSeconds) {
                return fail("--seconds '" + text + "': expected seconds from 0 to " +
                            std::to_string(static_cast<long long>(kMaxScriptSeconds)));
            }
            options.seconds = seconds;
        } else if (arg == "--monkey") {
            double hours = 0;
            // Zero hours is refused here, although --seconds accepts zero.
            if (!value(&text) || !parseDecimal(text, &hours) || hours <= 0 || hours > kMaxMonkeyHours) {
                return fail("--monkey '" + text + "': expected virtual hours, more than 0 and at most " +
                            std::to_string(static_cast<int>(kMaxMonkeyHours)));
            }
            options.monkeyHours = hours;
        } else {
            return fail("unknown option '" + arg + "' (--help lists them)");
        }
    }

    // For monkeyHours this tests whether a value is present, not what it is.
    const bool scripted = !options.script.empty() || options.autoplay || options.monkeyHours;
    if (int(!options.script.empty()) + int(options.autoplay) + int(bool(options.monkeyHours)) > 1) {
        return fail("--script, --autoplay and --monkey exclude each other");
    }
    if (scripted && options.seconds) {
        return fail(
            "--seconds cannot be combined with --script, --autoplay or --monkey: they set their own length");
    }
    if (scripted && options.modeGiven && options.mode == Mode::kWindow) {
        return fail("scripts, the tour and the monkey play headless; drop --window");
    }
    // Scripted play goes headless even where a display exists.
    if (!options.modeGiven) {
        options.mode = hasDisplay && !scripted ? Mode::kWindow : Mode::kHeadless;
    }
    // This needs the final mode: --record alone passes where a display makes the mode a window,
    // and fails without one.
    if (!options.record.empty() && options.mode != Mode::kWindow && !options.monkeyHours) {
        return fail("--record writes down the play of a window or of the monkey: add --window or --monkey");
    }
    // scripted was computed before this default, so autoplay set here never meets the exclusion
    // checks above. "--headless" alone gets the tour; "--headless --seconds 0" does not, since a
    // given zero still counts as given.
    if (options.mode == Mode::kHeadless && !scripted && !options.seconds) {
        // Nothing asked of a headless run: show the newcomer every screen.
        options.autoplay = true;
    }
    return {std::move(options), {}};
}

}  // namespace desktop
