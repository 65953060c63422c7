#pragma once
// The desktop runner's script language: one command a line, played on the engine's virtual clock.
//
//   wait S              advance S seconds of frames          frames N        advance N frames
//   tap X Y             press, one frame, release            press/move/release X Y
//   drag X1 Y1 X2 Y2 S  press, move a step a frame over S seconds, release
//   tap-node SEL        tap the centre of the node SEL names ("#101", "node_start/#101", "TextSkip");
//                       fails when something above the node takes the tap
//   drag-node SEL DX DY S   a drag from the centre of the node SEL names, DX DY points further
//   press-node SEL, move-node SEL, release-node SEL   one phase of the touch, at the node's centre
//   tap-item LIST I     tap item I (from 0) of the list view named LIST, scrolled into view first
//   shot NAME           write a screenshot NAME.png          background / foreground
//   expect TEXT         some transcript line so far holds TEXT (the rest of the line, as written)
//   expect-node SEL     some visible on-stage node is named by SEL
//   quit                stop here
//   cancel X Y          the touch is cancelled (the app went away under a finger)
//
// and, as a recording's header, what the launch that plays the script starts with:
//   seed N              the start time it was recorded with (once; --seed overrides it)
//   set KEY=VALUE       a setting stored before launch, as --set (which comes after it)
//
// Points are design points, y up from the bottom-left, as the game's own coordinates. A word that
// starts with '#' starts a comment unless it is a tag (# followed by a digit or '-').
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/geometry.h"

namespace desktop {

// The most frames one "frames" line may ask for.
constexpr long long kMaxScriptFrames = 100'000'000;
// The most seconds one "wait" may ask for, and --seconds with it.
constexpr double kMaxScriptSeconds = 1e6;
// The longest screenshot name: with ".png" it stays well inside any file system's name limit.
constexpr size_t kMaxShotName = 200;

struct Command {
    enum class Kind {
        kWait,
        kFrames,
        kTap,
        kPress,
        kMove,
        kRelease,
        kCancel,
        kDrag,
        kTapNode,
        kDragNode,
        kPressNode,
        kMoveNode,
        kReleaseNode,
        kTapItem,
        kShot,
        kBackground,
        kForeground,
        kExpect,
        kExpectNode,
        kQuit,
    };

    Kind kind = Kind::kQuit;
    int line = 0;         // 1-based line of the script
    ke::Vec2 from;        // tap, press, move, release; the drag's start
    ke::Vec2 to;          // the drag's end; drag-node's distance
    double seconds = 0;   // wait, drag
    long long count = 0;  // frames; tap-item's index
    std::string text;     // selector, list name, shot name or expected text
};

struct Script {
    std::string source;  // names the script in messages
    std::vector<Command> commands;
    std::optional<double> seed;                             // the start time it was recorded with
    std::vector<std::pair<std::string, std::string>> sets;  // key and value text, in order
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// The whole script, or the first bad line. Nothing runs from a script that has a bad line.
struct ParsedScript {
    std::optional<Script> script;
    ScriptError error;
};
ParsedScript parseScript(std::string_view text, const std::string& source);

// The command as a script line that reads back as the same command (points and seconds written
// with every digit they need), without its line break. Not for seed, which is no command.
std::string formatCommand(const Command& command);
// A plain decimal number: digits with an optional '-', point and exponent; no hexadecimal, no
// infinity, nothing around it.
bool parseDecimal(std::string_view text, double* out);
// A start time: a whole number of seconds from 0 to 2^53, where every second is exact.
bool parseSeed(std::string_view text, double* out);
// The header lines "seed N" and "set KEY=VALUE" of a recording.
std::string formatSeed(double seed);
std::string formatSet(const std::string& key, const std::string& value);

// Whether name can be a screenshot's file name: letters, digits, '-', '_' and '.', not starting
// with '.', so that a script can never write outside the screenshot folder, and at most
// kMaxShotName long, so that the file can be made.
bool isPlainShotName(std::string_view name);

}  // namespace desktop
